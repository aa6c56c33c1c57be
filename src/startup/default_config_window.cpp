#include "startup/default_config_window.h"

#include "run/sysop_key.h"
#include "screen/colours.h"
#include "screen/window.h"
std::optional<KeyWaitEnded>
show_default_config_message(platform::Screen& screen, const LocalKeys& keys)
{
        static constexpr const char* lines[] = {
            "An Error Occured Reading",  "Your Configuration File",
            "The Default Configuration", "Will Be Loaded. Press",
            "ENTER To Edit The Config",
        };
        TextWindow window;
        win_create(window, screen, 22, 9, 58, 15, colour::red, colour::white,
                   FRAME_SINGLE, SHADOW_DARK);
        int row = 1;
        for (const char* line : lines)
                win_print(window, ALIGN_CENTRE, row++, colour::red,
                          colour::yellow, line);
        // Any key goes on, as it always has; Enter is only what the sysop is
        // told to press.
        return show_until_key(window, keys);
}
