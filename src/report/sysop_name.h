// The sysop's name, the recipient of the report message.
#pragma once

#include <string>

// The third line of the host's SYSOP.BBS, at most 31 characters of it. The
// file is looked for in the host path, then on the DOS search path (the
// current directory and PATH), then in the BB= directory; "Sysop" when none
// can be opened. A file of fewer than three lines gives the name as read,
// which may be empty.
std::string find_sysop_name();
