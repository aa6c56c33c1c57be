#include "services/refusal.h"

#include "platform/console.h"
#include "platform/settings_check.h"
#include "services/notice_window.h"
#include "services/notices.h"
#include "services/run_state.h"

namespace {

// Drawn like a notice, so the sysop knows it at a glance, and told to a
// host that does not see the screen.
[[noreturn]] void refuse(const std::string& headline, const std::string& value,
                         const std::string& advice, int exit_code)
{
        show_notice_window({
            {{headline.c_str(), colour::yellow},
             {value.c_str(), colour::white},
             {advice.c_str(), colour::yellow}}
        });
        platform::console().write_stderr_line(headline + ' ' + value + ' ' +
                                              advice);
        end_process(exit_code);
}

} // namespace

void refuse_value(const std::string& setting, const std::string& value,
                  const std::string& advice, int exit_code)
{
        refuse(setting + " Is Too Long", value, advice, exit_code);
}

void refuse_setting(const platform::BadSetting& setting)
{
        refuse("Environment Setting Not Valid",
               setting.name + '=' + setting.value, setting.wanted,
               EXIT_CANNOT_OPEN);
}
