// rotakey --expire NAME: the user is asked for a new password at the next
// call, whatever the frequency says.
#pragma once

#include "run/exit_code.h"

// Sets last_change of the user's history record to 0 under the control
// file's lock, flushes it to disk and logs it. The remembered passwords are
// kept. A user without a history record is due already: nothing changes.
// Gives exit code 0, 3 for a name that is not in USER.CTL, 2 when the
// control file cannot be had or written.
ExitCode expire_user(int argc, char** argv);
