// rotakey --expire --level L and --expire --all: many users asked for a new
// password at their next call at once, as after a leaked user file.
#pragma once

#include "run/exit_code.h"

#include <functional>
#include <string>
#include <string_view>

// Whether a sweep marks the user whose USER.CTL record lies in `bytes`.
using SweepChoice = std::function<bool(std::string_view bytes)>;

// Sets last_change to 0 in the history record of every user of USER.CTL
// that `chosen` takes, under one lock of the control file for the whole
// sweep, flushes the control file once and logs one line naming
// `whom` ("All Passwords", "Passwords Of Level 5"). A user is the first
// record of its name, as a run finds it; one of an excluded level is
// skipped, one without a history record is due already, and neither is
// written. Prints the counts of each. A write that fails is taken back
// whole. Gives exit code 0, or 2 when a file cannot be had or written, or
// the flush was not confirmed (the records are expired on the file).
ExitCode expire_chosen(const SweepChoice& chosen, const std::string& whom);

// Every user of the access level `level`.
ExitCode expire_level(char level);

// Every user.
ExitCode expire_all();
