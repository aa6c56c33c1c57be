// The ageing run: is the caller's password due for a change?
#pragma once

#include "records/config_record.h"

struct RunState;

// Decides and carries out the caller's password change, and gives the exit
// code that the run ends with.
int run_ageing(ConfigRecord& record, RunState& state);
