// The caller's line tried as a run opens it, for the sysop's check before
// the first caller.
#pragma once

#include <string>

namespace platform {

// Why a run would refuse the line that `name` names (ROTAKEY_LINE, or a COM
// port's device), for the sysop to read after the name; empty when a run
// can open it. A path is opened and closed again as a run opens it (never
// as the controlling terminal, without waiting for a carrier), so only
// what the path alone shows is judged first. A handed-over descriptor
// ("fd:N") can be judged only in the run it is handed to.
std::string line_refusal(const std::string& name);

} // namespace platform
