/*
 * Draws a field's help page in a red popup, then leaves the wait for a key to show_until_key and
 * passes on its result.
 */
#include "editor/help_pages.h"

#include "editor/editor_colours.h"
#include "editor/editor_fields.h"
#include "editor/editor_view.h"
#include "run/sysop_key.h"
#include "screen/window.h"

std::optional<KeyWaitEnded> show_help(platform::Screen& screen, int field,
                                      const LocalKeys& keys)
{
        TextWindow window;
        win_create(window, screen, 13, 5, 67, 13, colour::red, colour::white,
                   FRAME_SINGLE, SHADOW_GREY);
        if (is_field_number(field))
                for (const HelpLine& line : field_spec(field).help->lines) {
                        // A page with fewer than seven lines has zeroed entries after them:
                        // days_help fills five, so the loop stops at the sixth.
                        if (line.row == 0)
                                break;
                        win_print(window, ALIGN_CENTRE, line.row, colour::red,
                                  line.foreground, line.text);
                }
        keep_window_in_view(window);
        return show_until_key(window, keys);
}
