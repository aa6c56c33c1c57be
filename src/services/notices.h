// Notices on the local screen and the fatal-stop convention.
#pragma once

#include <string>

enum NoticeCode {
        NOTICE_FIRST_CALL  = 0,
        NOTICE_NO_GTPATH   = 1,
        NOTICE_CANNOT_OPEN = 2,
        NOTICE_NO_USER     = 3,
        NOTICE_LOG_FAILED  = 5,
        NOTICE_NO_HISTORY  = 6,
};

// Shows the notice's red window and its tones, then ends the process with the
// code as exit code. `text` may be null. NOTICE_LOG_FAILED, the one notice
// after which the run goes on, is warn_log_failed's.
[[noreturn]] void show_notice(const char* text, int code);

// NOTICE_LOG_FAILED for the file `file_name`: the window and the tones, then
// a pause for the sysop to read it, and back to the caller.
void warn_log_failed(const char* file_name);

// The sysop's report could not be posted because of the file `file_name`:
// the red window and its tones, the standard-error line, a pause for the
// sysop to read it, and two activity-log lines; then back to the caller.
void warn_report_not_posted(const std::string& file_name);

// The fatal-stop trace: one activity-log line and the four report lines.
void fatal_trace_cannot_open(const std::string& file_name);
void fatal_trace_cannot_locate(const std::string& name,
                               const std::string& file_name);

// NOTICE_CANNOT_OPEN with the file's name, without the trace: exit code 2.
[[noreturn]] void stop_cannot_open(const std::string& file_name);

// The trace, then stop_cannot_open.
[[noreturn]] void fatal_cannot_open(const std::string& file_name);

// The trace, then the notice `code` (NOTICE_NO_USER or NOTICE_NO_HISTORY)
// with the name looked for.
[[noreturn]] void fatal_cannot_locate(const std::string& name,
                                      const std::string& file_name, int code);

// Ends the process with `code` (through the one exception main() catches).
[[noreturn]] void end_process(int code);

// Ends a run in which nothing was changed because the caller or the keyboard
// went away: one activity-log line, then exit code 4.
[[noreturn]] void end_caller_gone(const std::string& event);

// Ends a run whose wait for the sysop's key lasted `seconds`: one
// activity-log line, then exit code 0, as the sysop's own end would.
[[noreturn]] void end_no_sysop_key(int seconds);
