// rotakey --expire NAME: the user is asked for a new password at the next
// call, whatever the frequency says.
#pragma once

#include "run/exit_code.h"

#include <string>

// Sets last_change of the user's history record to 0 under the control
// file's lock, flushes it to disk and logs it; set_on_1 keeps the date the
// password was set. The remembered passwords are kept. A user without a
// history record is due already: nothing changes. Gives exit code 0, 3 for
// a name that is not in USER.CTL, 2 when the control file cannot be had or
// written (nothing changed), and 2 as well when the expiry was written and
// logged but its flush to disk failed.
ExitCode expire_user(const std::string& name);
