// rotakey --status [--tsv] [NAME]: who is due, and when the others will be.
#pragma once

#include "run/exit_code.h"

// Lists the users of USER.CTL in file order (or the first one that NAME
// names) with their level, the date of their last change and the state the
// next call meets, decided as the run decides it. Changes no file. Gives
// exit code 0, or 3 when NAME names no user.
ExitCode show_status(int argc, char** argv);
