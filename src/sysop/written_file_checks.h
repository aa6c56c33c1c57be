// The checks of the files a run writes besides the control file and
// USER.CTL: the report buffer, the activity log and the sysop's message
// area. Each tries, as this user, what a run's open would meet.
#pragma once

struct CheckState;

void check_report_buffer(CheckState& state);
void check_activity_log(CheckState& state);
void check_message_area(CheckState& state);
