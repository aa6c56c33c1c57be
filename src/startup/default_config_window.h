// The window that tells the sysop the default configuration is being made.
#pragma once

#include "screen/keys.h"

#include <optional>

namespace platform {
class Screen;
}

// Shows the message, waits for any key and puts the screen back. Gives why
// the wait for the sysop's key ended, when it ended without one: the message
// stays up.
std::optional<KeyWaitEnded>
show_default_config_message(platform::Screen& screen, const LocalKeys& keys);
