// The sysop's key, for the windows that wait for one.
#pragma once

#include "run/exit_code.h"

#include "screen/keys.h"

#include <optional>

struct RunState;
struct TextWindow;

// Shows the window until the sysop presses a key, then takes it away
// again. A wait that ends without a key leaves the window standing and
// says why.
std::optional<KeyWaitEnded> show_until_key(TextWindow& window,
                                           const LocalKeys& keys);

// The end of a run whose wait for the sysop's key ended without one. The
// keyboard's end: "*ERROR* Keyboard Input Ended" in the activity log and
// exit code 4. The limit: "*ERROR* No Sysop Key For %d Seconds" in the
// activity log and exit code 0. Gives the exit code.
[[nodiscard]] ExitCode tell_key_wait_ended(RunState& state,
                                           const KeyWaitEnded& ended);
