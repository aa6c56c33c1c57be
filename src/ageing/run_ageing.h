// The ageing run: is the caller's password due for a change?
#pragma once

#include "run/exit_code.h"

#include "records/config_record.h"

struct RunState;

namespace platform {
class Keyboard;
class LineStream;
class StandardStreams;
struct LineSettings;
} // namespace platform

// Decides and carries out the caller's password change, talking to a
// remote caller on `stream` as `settings` say, showing the caller's texts
// on the local screen through `local` and taking the sysop's keys for the
// caller from `keyboard`; gives the exit code that the run ends with.
ExitCode run_ageing(ConfigRecord& record, RunState& state,
                    platform::LineStream& stream,
                    platform::StandardStreams& local,
                    platform::Keyboard& keyboard,
                    const platform::LineSettings& settings);
