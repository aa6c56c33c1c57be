/*
 * Shows a question in a popup and loops on the keyboard until a button is confirmed or the wait
 * for keys ends. The button table drives the drawing, the starting position and the answer to
 * Enter, while letters go through a separate switch, so a changed hotkey has to be changed in
 * both. Either outcome travels back in one variant, and only a real choice takes the popup down.
 */
#include "editor/save_prompt.h"

#include "editor/editor_colours.h"
#include "editor/editor_view.h"
#include "platform/console/console.h"
#include "screen/keys.h"
#include "screen/window.h"

#include <optional>

namespace {

struct Button
{
        SaveChoice choice;
        int column;
        const char* text; // the code keeps the first letter white
};

// Left to right, as Left and Right walk them (wrapping at both ends).
constexpr Button buttons[] = {
    {SaveChoice::no,     9,  " N//Yo "    },
    {SaveChoice::yes,    15, " Y//Yes "   },
    {SaveChoice::cancel, 22, " C//Yancel "},
};
// Must equal the number of rows in the table: it bounds the loops over it and is the modulus when
// Left and Right wrap.
constexpr int button_count = 3;
constexpr int button_row   = 5;

void draw_buttons(TextWindow& popup, int current)
{
        for (int i = 0; i < button_count; ++i)
                win_print(popup, buttons[i].column, button_row,
                          i == current ? colour::blue : colour::cyan,
                          colour::white, buttons[i].text);
}

int button_index(SaveChoice choice)
{
        for (int i = 0; i < button_count; ++i)
                if (buttons[i].choice == choice)
                        return i;
        return 0;
}

// The choice a letter confirms at once.
std::optional<SaveChoice> letter_choice(int key)
{
        // Codes are the scan code times 256 plus the character: 0x1559 is 15h and 59h, 'Y'. Shift
        // changes only the low byte, so each letter needs two cases.
        switch (key) {
        case 0x1559: // Y
        case 0x1579: // y
                return SaveChoice::yes;
        case 0x314E: // N
        case 0x316E: // n
                return SaveChoice::no;
        case 0x2E43: // C
        case 0x2E63: // c
                return SaveChoice::cancel;
        default:
                return std::nullopt;
        }
}

Waited<SaveChoice> ask(TextWindow& popup, const LocalKeys& keys)
{
        // Yes is highlighted first, so Enter alone answers yes.
        int current = button_index(SaveChoice::yes);
        for (;;) {
                draw_buttons(popup, current);
                const Waited<int> waited = wait_for_key(keys);
                // No key came, so the reason goes up as it is and no choice is made up for it.
                if (const auto* ended = std::get_if<KeyWaitEnded>(&waited))
                        return *ended;
                const int key = std::get<int>(waited);
                if (const auto choice = letter_choice(key))
                        return *choice;
                if (key == key_enter)
                        return buttons[current].choice;
                // Esc takes back the Esc that asked: editing goes on.
                if (key == key_esc)
                        return SaveChoice::cancel;
                // Adding the count first keeps the left side of % from going negative: from 0, (0
                // + 3 - 1) % 3 is 2, the last button. Right from 2 gives 3 % 3, the first.
                if (key == key_left)
                        current = (current + button_count - 1) % button_count;
                else if (key == key_right)
                        current = (current + 1) % button_count;
        }
}

} // namespace

Waited<SaveChoice> save_prompt(platform::Screen& screen, const LocalKeys& keys)
{
        screen.cursor_shape(platform::cursor_hidden);
        TextWindow popup;
        win_create(popup, screen, 22, 7, 58, 13, colour::cyan, colour::white,
                   FRAME_SINGLE, SHADOW_GREY);
        win_show(popup);
        keep_window_in_view(popup);
        win_print(popup, ALIGN_CENTRE, 1, colour::cyan, colour::yellow,
                  "Do You Wish To Save The");
        win_print(popup, ALIGN_CENTRE, 2, colour::cyan, colour::yellow,
                  "Changes Back To Your");
        win_print(popup, ALIGN_CENTRE, 3, colour::cyan, colour::yellow,
                  "Configuration File?");
        const Waited<SaveChoice> choice = ask(popup, keys);
        if (std::holds_alternative<SaveChoice>(choice))
                win_destroy(popup);
        return choice;
}
