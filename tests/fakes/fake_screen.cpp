/*
 * Keeps the display in one TextScreen in memory, on which the platform's own functions clear, read
 * and write cells. The cursor and the area to keep in view are stored there as given, without a
 * range check, for a test to look at.
 */
#include "fakes/fake_screen.h"

namespace fakes {

FakeScreen::FakeScreen()
{
        platform::clear_screen(screen, 0x07);
}

platform::ScreenInfo FakeScreen::query()
{
        return {mode, platform::screen_width, platform::screen_height};
}

bool FakeScreen::read_rect(int left, int top, int right, int bottom,
                           platform::Cell* out)
{
        return platform::read_rect(screen, left, top, right, bottom, out);
}

bool FakeScreen::write_rect(int left, int top, int right, int bottom,
                            const platform::Cell* in)
{
        return platform::write_rect(screen, left, top, right, bottom, in);
}

void FakeScreen::clear_screen()
{
        platform::clear_screen(screen, 0x07);
}

void FakeScreen::move_cursor(int column, int row)
{
        screen.cursor_column = column;
        screen.cursor_row    = row;
}

void FakeScreen::cursor_shape(int shape)
{
        screen.cursor_shape = shape;
}

void FakeScreen::keep_in_view(std::optional<platform::ScreenArea> area)
{
        screen.kept_in_view = area;
}

std::string FakeScreen::row_text(int row, int from, int to) const
{
        std::string text;
        // Both ends are included: 1 to 80 gives 80 characters, and a from beyond to gives an empty
        // text.
        for (int column = from; column <= to; ++column)
                text += static_cast<char>(screen.at(column, row).ch);
        return text;
}

} // namespace fakes
