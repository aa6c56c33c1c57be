/*
 * Creates the framed window, prints the rows that have a text into it and shows it last, with the
 * rows in place.
 */
#include "run/notice_window.h"

#include "screen/window.h"

void show_notice_window(platform::Screen& screen,
                        const std::array<NoticeRow, 3>& rows)
{
        TextWindow window;
        win_create(window, screen, 5, 10, 77, 15, colour::red, colour::white,
                   FRAME_SINGLE, SHADOW_GREY);
        int row = 1;
        for (const NoticeRow& line : rows) {
                if (line.text != nullptr && line.coded)
                        win_print(window, ALIGN_CENTRE, row, colour::red,
                                  line.foreground, line.text);
                else if (line.text != nullptr)
                        win_print_plain(window, ALIGN_CENTRE, row, colour::red,
                                        line.foreground, line.text);
                // A row without text counts too: with {none, A, B}, A lands in row 2 and B in row
                // 3.
                ++row;
        }
        win_show(window);
}
