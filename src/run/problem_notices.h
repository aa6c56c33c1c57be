// How a problem with the host or the control file is told to the sysop when
// it ends the run.
#pragma once

#include "run/exit_code.h"

#include "control/config_file.h"
#include "host/host_environment.h"

struct RunState;
struct SysopConsole;

// Tells the sysop of the problem, the GTPATH notice, "Unable To Open" GT.CNF
// or a refusal; gives the exit code the run ends with: 1 for GTPATH, 2 for
// GT.CNF.
[[nodiscard]] ExitCode tell_host_problem(const SysopConsole& console,
                                         const HostProblem& problem);

// Tells the sysop of the problem, a notice or a refusal, and gives the exit
// code the run ends with: 2.
[[nodiscard]] ExitCode tell_config_problem(const RunState& state,
                                           const ConfigProblem& problem);
