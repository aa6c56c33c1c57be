// The question to a caller whose password is not due yet but soon will be:
// change it now, before the day?
#pragma once

#include <cstdint>

struct CallerInfo;
struct DialogueLine;

// Asks the caller, on the local screen and the line alike, whether to
// change the password now, `days_left` (1 or more) days before it is due,
// and shows the answer taken. One key answers: Y or y is yes. Any other
// key is no, and so is a caller who hangs up, stays idle for the limit,
// or whose keyboard input ends: the question must never keep a caller
// whose password is still good. A remote caller's line that cannot be
// opened or has dropped is not asked at all.
bool wants_change_now(const DialogueLine& line, const CallerInfo& caller,
                      std::int32_t days_left);
