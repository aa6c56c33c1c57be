// The checks of the caller a run meets: the host's GTUSER.BBS, and the
// caller's line tried as a run opens it.
#pragma once

struct CheckState;

void check_caller(CheckState& state);
void check_caller_line(CheckState& state);
