// The activity log and the report buffer.
#pragma once

#include "platform/clock.h"

#include <string>
#include <string_view>

struct RunState;

// Switches the sysop report on for the run, with the run's report text
// (`report_text`) empty, and opens (creates or empties) the host path's
// VORNEKA\RKMSGLOG.TXT, never through a symbolic link. A buffer file that
// cannot be opened is told to the sysop; the report goes on without it.
void open_report_buffer(RunState& state);

// Opens the activity log for appending; a new file gets the start line.
// Either log that cannot be opened shows its notice, whose pause is then
// owed: take_notice_pause (notices.h) waits for it.
void open_activity_log(RunState& state, const std::string& file_name);

// Appends a blank and the formatted text to the run's report text, from
// which the report is posted, when the report is on, and to the report
// buffer file, when open.
[[gnu::format(printf, 2, 3)]] void report_line(RunState& state,
                                               const char* format, ...);

// Appends one time-stamped line to the activity log, when open.
[[gnu::format(printf, 2, 3)]] void log_event(RunState& state,
                                             const char* format, ...);

// One activity-log line for an event at `when`: month, day, years since
// 1900, hour and minute, two blanks, the text, a newline.
std::string log_line(const platform::LocalTime& when, std::string_view text);
