/*
 * Refuses a value the program cannot use: three rows in a notice window, the same words as one
 * standard-error line, and the exit code handed back. The two public functions only word the three
 * parts and leave the telling to refuse.
 */
#include "run/refusal.h"

#include "platform/line/settings_check.h"
#include "run/notice_window.h"
#include "run/sysop_console.h"

namespace {

// Drawn like a notice, so the sysop knows it at a glance, and told to a
// host that does not see the screen.
ExitCode refuse(const SysopConsole& console, const std::string& headline,
                const std::string& value, const std::string& advice,
                ExitCode exit_code)
{
        const std::array<NoticeRow, 3> rows{
            {{headline.c_str(), colour::yellow},
             {value.c_str(), colour::white},
             {advice.c_str(), colour::yellow}}
        };
        show_notice_window(console.screen, rows);
        console.streams.write_stderr_line(headline + ' ' + value + ' ' +
                                          advice);
        return exit_code;
}

} // namespace

ExitCode refuse_value(const SysopConsole& console, const TooLong& value,
                      ExitCode exit_code)
{
        // The exit code is the caller's choice, since a GTPATH that is too long ends the run with
        // another code than other values do.
        return refuse(console, value.setting + " Is Too Long", value.value,
                      value.advice, exit_code);
}

ExitCode refuse_setting(const SysopConsole& console,
                        const platform::BadSetting& setting)
{
        // A setting NAME with the value abc reads NAME=abc in the middle row.
        return refuse(console, "Environment Setting Not Valid",
                      setting.name + '=' + setting.value, setting.wanted,
                      ExitCode::cannot_open);
}
