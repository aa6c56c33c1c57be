/*
 * Copies rectangles of cells between the screen in memory and a caller's flat array, and blanks
 * that screen. Both copies check the rectangle before the first cell moves, so a refused one
 * leaves screen and array as they were.
 */
#include "platform/console/text_screen.h"

namespace platform {

bool rect_on_screen(int left, int top, int right, int bottom)
{
        return 1 <= left && left <= right && right <= screen_width &&
               1 <= top && top <= bottom && bottom <= screen_height;
}

bool read_rect(const TextScreen& screen, int left, int top, int right,
               int bottom, Cell* out)
{
        if (!rect_on_screen(left, top, right, bottom))
                return false;
        // `out` needs room for (right - left + 1) * (bottom - top + 1) cells: columns 3 to 5 of
        // rows 1 to 2 fill 6.
        for (int row = top; row <= bottom; ++row)
                for (int column = left; column <= right; ++column)
                        *out++ = screen.at(column, row);
        return true;
}

bool write_rect(TextScreen& screen, int left, int top, int right, int bottom,
                const Cell* in)
{
        if (!rect_on_screen(left, top, right, bottom))
                return false;
        for (int row = top; row <= bottom; ++row)
                for (int column = left; column <= right; ++column)
                        screen.at(column, row) = *in++;
        return true;
}

void clear_screen(TextScreen& screen, std::uint8_t attr)
{
        // cursor_shape and kept_in_view keep their values.
        screen.cells.fill(Cell{' ', attr});
        screen.cursor_column = 1;
        screen.cursor_row    = 1;
}

} // namespace platform
