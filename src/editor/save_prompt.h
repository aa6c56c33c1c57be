// The question whether the edited record is written back.
#pragma once

#include "screen/keys.h"

namespace platform {
class Screen;
}

enum class SaveChoice { no, yes, cancel };

// Asks in a popup over the editor until a choice is confirmed; the screen
// under the popup is put back before it returns. Hides the cursor. A wait
// for the sysop's key that ends without one leaves the popup up.
Waited<SaveChoice> save_prompt(platform::Screen& screen, const LocalKeys& keys);
