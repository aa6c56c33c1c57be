// The context help of the configuration editor.
#pragma once

#include "editor/editor_colours.h"
#include "screen/keys.h"

#include <optional>

namespace platform {
class Screen;
}

struct HelpLine
{
        int row; // 0 ends the page
        const char* text;
        int foreground = colour::white; // at the start of the line
};

struct HelpPage
{
        HelpLine lines[7]; // the window has seven inside rows
};

// Shows the help page of a field (1 to 9; any other number gives the empty
// window) until a key is pressed; the key is used up. The screen under the
// page comes back; the cursor is not moved. Gives why the wait for the
// sysop's key ended, when it ended without one: the page stays up.
std::optional<KeyWaitEnded> show_help(platform::Screen& screen, int field,
                                      const LocalKeys& keys);
