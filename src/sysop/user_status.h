// rotakey --status [--tsv] [NAME]: who is due, and when the others will be.
#pragma once

#include "run/exit_code.h"

#include <string>

// Lists the users of USER.CTL in file order (or, with a `name`, the first
// one it names) with their level, the date of their last change and the
// state the next call meets, decided as the run decides it; `tsv`
// separates the fields by tabs. Changes no file. Gives exit code 0, or 3
// when `name` names no user.
ExitCode show_status(const std::string& name, bool tsv);
