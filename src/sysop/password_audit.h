// rotakey --audit [--tsv] [--expire]: the passwords USER.CTL holds, run
// through the checks a new password meets.
#pragma once

#include "run/exit_code.h"

// Checks the stored password of every record of USER.CTL, in file order,
// as a new one of that user would be checked (at the least strength that
// ROTAKEY_STRENGTH sets, 2 when it sets none), against the user's name,
// the sysop's name, the sysop's word list and the user's remembered
// passwords, and lists each user whose password fails with the reasons,
// never the password; `tsv` separates the fields by tabs. Reads as
// --status does, while callers call. With `expire`, the users that fail
// are then expired as --expire --all expires users. Gives exit code 0 when
// every password passes, 2 when one fails or a file cannot be had.
ExitCode audit_passwords(bool tsv, bool expire);
