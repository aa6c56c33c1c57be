// The sysop's key, for the windows that wait for one.
#pragma once

#include "run/exit_code.h"

#include <optional>
#include <variant>

struct RunState;
struct TextWindow;

// Why a wait for the sysop's key ended without one.
struct KeyWaitEnded
{
        bool keyboard_ended = false; // else no key came within limit_seconds
        int limit_seconds   = 0;
};

// What a step that waits for the sysop's key gave: its own value, or why
// the wait ended without a key. Such a wait ends the run; the step leaves
// its windows as they stand.
template <class Value>
using Waited = std::variant<Value, KeyWaitEnded>;

// Waits for a key from the local keyboard. No key comes when the keyboard
// input has ended or, under a limit (limit_sysop_wait), when none came for
// that long.
Waited<int> wait_for_key();

// Shows the window until the sysop presses a key, then takes it away
// again. A wait that ends without a key leaves the window standing and
// says why.
std::optional<KeyWaitEnded> show_until_key(TextWindow& window);

// The end of a run whose wait for the sysop's key ended without one. The
// keyboard's end: "*ERROR* Keyboard Input Ended" in the activity log and
// exit code 4. The limit: "*ERROR* No Sysop Key For %d Seconds" in the
// activity log and exit code 0. Gives the exit code.
[[nodiscard]] ExitCode tell_key_wait_ended(RunState& state,
                                           const KeyWaitEnded& ended);
