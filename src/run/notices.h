// Notices on the local screen and the fatal-stop convention.
#pragma once

#include "platform/dos/file_failure.h"
#include "run/exit_code.h"

#include <optional>
#include <string>

struct RunState;
struct SysopConsole;

enum NoticeCode {
        NOTICE_FIRST_CALL  = 0,
        NOTICE_NO_GTPATH   = 1,
        NOTICE_CANNOT_OPEN = 2,
        NOTICE_NO_USER     = 3,
        NOTICE_LOG_FAILED  = 5,
        NOTICE_NO_HISTORY  = 6,
};

// Shows the notice's red window, its standard-error line and its tones.
// `text` may be null. The run then ends with the code as exit code, but for
// NOTICE_LOG_FAILED, the one notice after which the run goes on
// (warn_log_failed's). The standard-error line of a file that cannot be
// opened adds where it lies on Linux and why, or the setting of a drive that
// is not mapped; that hint is written below the screen too, once the run has
// left it, for a sysop who reads the screen itself. `failure` says why the
// file named cannot be had.
void show_notice(const SysopConsole& console, const char* text, int code,
                 const std::optional<platform::FileFailure>& failure = {});

// NOTICE_LOG_FAILED for the file `file_name`, that failed so: the window,
// the tones and the standard-error line. The pause for the sysop to read it is
// owed, and taken by take_notice_pause before the run goes on; a second notice
// takes half of it first, so that the notices of both logs of a start-up make
// the caller wait once, each on the screen for half the pause.
void warn_log_failed(RunState& state, const char* file_name,
                     const std::optional<platform::FileFailure>& failure);

// Waits for what the notices shown since the last wait owe: at most one
// pause, whatever their number.
void take_notice_pause(RunState& state);

// The sysop's report could not be posted because of the file `file_name`,
// that failed so: the red window and its tones, the standard-error line, two
// activity-log lines and a pause for the sysop to read it (owed while signals
// are held: take_notice_pause); then back to the caller.
void warn_report_not_posted(
    RunState& state, const std::string& file_name,
    const std::optional<platform::FileFailure>& failure);

// The fatal-stop trace: one activity-log line and the four report lines.
void fatal_trace_cannot_open(RunState& state, const std::string& file_name);
void fatal_trace_cannot_locate(RunState& state, const std::string& name,
                               const std::string& file_name);

// Each of the stops below tells of the end of a run and gives the exit code
// that the run ends with.

// NOTICE_CANNOT_OPEN with the file's name, without the trace: exit code 2.
// The standard-error line tells where the file at `dos_path` (the one
// named, unless given) lies and why (`failure`) it cannot be had.
[[nodiscard]] ExitCode
stop_cannot_open(const RunState& state, const std::string& file_name,
                 const std::optional<platform::FileFailure>& failure);
[[nodiscard]] ExitCode
stop_cannot_open(const RunState& state, const std::string& file_name,
                 const std::string& dos_path,
                 const std::optional<platform::FileFailure>& failure);

// The trace, then stop_cannot_open.
[[nodiscard]] ExitCode
fatal_cannot_open(RunState& state, const std::string& file_name,
                  const std::optional<platform::FileFailure>& failure);

// The trace, then the notice `code` (NOTICE_NO_USER or NOTICE_NO_HISTORY)
// with the name looked for; the code is the exit code.
[[nodiscard]] ExitCode fatal_cannot_locate(RunState& state,
                                           const std::string& name,
                                           const std::string& file_name,
                                           NoticeCode code);

// A run in which nothing was changed because the caller or the keyboard
// went away: one activity-log line and the standard-error line; exit code 4.
[[nodiscard]] ExitCode caller_gone(RunState& state, const std::string& event);

// caller_gone for a remote caller who idled past the limit, or a line that
// was lost, with a red window and its tones that tell the sysop why the
// run ended (the event without its error mark) and that no password was
// changed: exit code 4.
[[nodiscard]] ExitCode caller_lost(RunState& state, const std::string& event);

// A run whose wait for the sysop's key lasted `seconds`: one activity-log
// line; exit code 0, as the sysop's own end would give.
[[nodiscard]] ExitCode no_sysop_key(RunState& state, int seconds);
