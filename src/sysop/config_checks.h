// The checks of the control file and of what its configuration record
// makes a run do: the change frequency, the COM Port and the message files.
#pragma once

struct CheckState;

void check_control_file(CheckState& state);
void check_frequency(CheckState& state);
void check_com_port(CheckState& state);
void check_message_files(CheckState& state);
