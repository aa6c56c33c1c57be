#include "run/refusal.h"

#include "platform/console.h"
#include "platform/settings_check.h"
#include "run/notice_window.h"
#include "run/run_state.h"

namespace {

// Drawn like a notice, so the sysop knows it at a glance, and told to a
// host that does not see the screen.
ExitCode refuse(const std::string& headline, const std::string& value,
                const std::string& advice, ExitCode exit_code)
{
        show_notice_window({
            {{headline.c_str(), colour::yellow},
             {value.c_str(), colour::white},
             {advice.c_str(), colour::yellow}}
        });
        platform::standard_streams().write_stderr_line(headline + ' ' + value +
                                                       ' ' + advice);
        return exit_code;
}

} // namespace

ExitCode refuse_value(const TooLong& value, ExitCode exit_code)
{
        return refuse(value.setting + " Is Too Long", value.value, value.advice,
                      exit_code);
}

ExitCode refuse_setting(const platform::BadSetting& setting)
{
        return refuse("Environment Setting Not Valid",
                      setting.name + '=' + setting.value, setting.wanted,
                      ExitCode::cannot_open);
}
