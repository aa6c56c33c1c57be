// The ageing run: is the caller's password due for a change?
#pragma once

#include "run/exit_code.h"

#include "records/config_record.h"

struct RunState;

namespace platform {
class LineStream;
}

// Decides and carries out the caller's password change, talking to a
// remote caller on `stream`, and gives the exit code that the run ends with.
ExitCode run_ageing(ConfigRecord& record, RunState& state,
                    platform::LineStream& stream);
