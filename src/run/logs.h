// The activity log and the report buffer.
#pragma once

#include "platform/process/clock.h"

#include <string>
#include <string_view>

struct RunState;

// Switches the sysop report on for the run, and opens (creates or empties)
// the host path's VORNEKA\RKMSGLOG.TXT, never through a symbolic link. A
// buffer file that cannot be opened is told to the sysop; the report goes
// on without it.
void open_report_buffer(RunState& state);

// Opens the activity log for appending; a new file gets the start line.
// Either log that cannot be opened shows its notice, whose pause is then
// owed: take_notice_pause (notices.h) waits for it.
void open_activity_log(RunState& state, const std::string& file_name);

// Appends a blank and the formatted text to the report buffer file, when
// the report is on and the file open.
[[gnu::format(printf, 2, 3)]] void report_line(RunState& state,
                                               const char* format, ...);

// The same, and appends it to `text` too, when the report is on: the text
// of the run's message, with LF line ends, from which it is posted whatever
// another start does to the buffer file meanwhile, and also when that file
// could not be opened or written.
[[gnu::format(printf, 3, 4)]] void
report_line(RunState& state, std::string& text, const char* format, ...);

// Appends one time-stamped line to the activity log, when open.
[[gnu::format(printf, 2, 3)]] void log_event(RunState& state,
                                             const char* format, ...);

// One activity-log line for an event at `when`: month, day, years since
// 1900, hour and minute, two blanks, the text, a newline.
std::string log_line(const platform::LocalTime& when, std::string_view text);
