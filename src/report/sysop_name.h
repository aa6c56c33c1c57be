// The sysop's name, the recipient of the report message.
#pragma once

#include <optional>
#include <string>

struct RunState;

// The third line of the host's SYSOP.BBS, at most 31 characters of it. The
// file is looked for in the host path, then on the DOS search path (the
// current directory and PATH), then in the BB= directory; "Sysop" when none
// can be opened or read. A file of fewer than three lines gives the name as
// read, which may be empty.
std::string find_sysop_name(const RunState& state);

// Where SYSOP.BBS is looked for first: the host path when it is there, else
// the DOS search path, else the BB= directory (which need not hold it).
std::optional<std::string> find_sysop_file(const RunState& state);
