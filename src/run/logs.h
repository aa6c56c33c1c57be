// The activity log and the report buffer.
#pragma once

#include "platform/clock.h"

#include <string>
#include <string_view>

struct RunState;

// Opens (creates or empties) the host path's VORNEKA\RKMSGLOG.TXT, and
// starts the run's report text (`report_text`) empty.
void open_report_buffer(RunState& state);

// Opens the activity log for appending; a new file gets the start line.
// Either log that cannot be opened shows its notice, whose pause is then
// owed: take_notice_pause (notices.h) waits for it.
void open_activity_log(RunState& state, const std::string& file_name);

// Appends a blank and the formatted text to the report buffer, when open,
// and to the run's report text, from which the report is posted.
[[gnu::format(printf, 2, 3)]] void report_line(RunState& state,
                                               const char* format, ...);

// Appends one time-stamped line to the activity log, when open.
[[gnu::format(printf, 2, 3)]] void log_event(RunState& state,
                                             const char* format, ...);

// One activity-log line for an event at `when`: month, day, years since
// 1900, hour and minute, two blanks, the text, a newline.
std::string log_line(const platform::LocalTime& when, std::string_view text);
