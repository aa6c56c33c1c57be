#include "screen/window.h"

#include "platform/console/console.h"
#include "screen/colours.h"

#include <cstdlib>
#include <new>

namespace {

struct FramePieces
{
        std::uint8_t top_left, horizontal, top_right, vertical, bottom_left,
            bottom_right;
};

constexpr FramePieces single_line{0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9};
constexpr FramePieces double_line{0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC};
constexpr FramePieces no_frame{' ', ' ', ' ', ' ', ' ', ' '};

const FramePieces& pieces_of(int frame)
{
        switch (frame) {
        case FRAME_SINGLE:
                return single_line;
        case FRAME_DOUBLE:
                return double_line;
        default:
                return no_frame;
        }
}

bool is_monochrome_mode(int mode)
{
        return mode == 0 || mode == 2 || mode == 7;
}

// The frame colours on a monochrome adapter: on black every foreground turns
// white, on light grey dark ones turn black and bright ones white.
void adapt_frame_colours(int& background, int& foreground)
{
        background =
            background > colour::red ? colour::light_grey : colour::black;
        if (foreground < colour::dark_grey)
                foreground = background == colour::light_grey
                                 ? colour::black
                                 : colour::dark_grey;
        if (foreground > colour::light_grey)
                foreground = colour::white;
}

// The first shadowed row and column of the frame. The original took
// |dy| x 0.2 and |dx| x 0.15 in extended precision and truncated; 0.15 as a
// double lies just below 0.15, so a width difference that is a multiple of
// 20 comes out one less than exact. These integer forms give the same values.
int first_shadow_row(int y1, int y2)
{
        const int row = std::abs(y2 - y1) / 5;
        return row < 2 ? 2 : row;
}

int first_shadow_column(int x1, int x2)
{
        const int column = (3 * std::abs(x2 - x1) - 1) / 20;
        return column < 2 ? 2 : column;
}

// A cell of the shadow over what was read from the screen.
platform::Cell shadow_cell(int kind, platform::Cell under)
{
        switch (kind) {
        case SHADOW_GREY:
                return {under.ch,
                        colour::attribute(colour::black, colour::light_grey)};
        case SHADOW_BLACK:
                return {0xDB, colour::attribute(colour::black, colour::black)};
        default:
                return {0xDB,
                        colour::attribute(colour::black, colour::dark_grey)};
        }
}

std::size_t buffer_cells(const TextWindow& w)
{
        const int width  = w.right - w.left + 1;
        const int height = w.bottom - w.top + 1;
        return static_cast<std::size_t>((width + 1) * (height + 1));
}

// Draws the frame and the shadow into the image, which holds what was read
// from the screen. Rows and cells are numbered from 1 as in a row of W cells.
void draw_frame(TextWindow& w, int x1, int y1, int x2, int y2,
                std::uint8_t attr)
{
        const FramePieces& p = pieces_of(w.frame);
        const int cells      = w.right - w.left + 1; // W
        const int width      = x2 - x1 + 1;          // w
        const int height     = y2 - y1 + 1;          // h
        const bool shadowed  = w.shadow != SHADOW_NONE;
        const int shadow_row = first_shadow_row(y1, y2);
        const int shadow_col = first_shadow_column(x1, x2);

        auto cell = [&](int row, int n) -> platform::Cell& {
                return w.image[static_cast<std::size_t>((row - 1) * cells +
                                                        (n - 1))];
        };
        // One frame row; the right piece goes last, so a window one column
        // wide keeps within its own column.
        auto frame_row = [&](int row, std::uint8_t first, std::uint8_t middle,
                             std::uint8_t last) {
                cell(row, 1) = {first, attr};
                for (int n = 2; n < width; ++n)
                        cell(row, n) = {middle, attr};
                cell(row, width) = {last, attr};
        };
        auto shadow_at = [&](int row, int n) {
                cell(row, n) = shadow_cell(w.shadow, cell(row, n));
        };

        frame_row(1, p.top_left, p.horizontal, p.top_right);
        for (int row = 2; row < height; ++row) {
                frame_row(row, p.vertical, ' ', p.vertical);
                if (shadowed && row >= shadow_row) {
                        shadow_at(row, width + 1);
                        shadow_at(row, width + 2);
                }
        }
        if (height <= 1)
                return;
        frame_row(height, p.bottom_left, p.horizontal, p.bottom_right);
        if (!shadowed)
                return;
        shadow_at(height, width + 1);
        shadow_at(height, width + 2);
        for (int n = shadow_col; n <= width + 1; ++n)
                shadow_at(height + 1, n);
}

} // namespace

int win_create(TextWindow& w, platform::Screen& screen, int x1, int y1, int x2,
               int y2, int background, int foreground, int frame, int shadow)
{
        w                               = TextWindow{};
        const platform::ScreenInfo info = screen.query();
        const bool mono                 = is_monochrome_mode(info.mode);
        if (mono)
                adapt_frame_colours(background, foreground);

        // A reversed rectangle lies on no screen either.
        if (x1 < 1 || y1 < 1 || x2 > info.width || y2 > info.height ||
            x1 > x2 || y1 > y2)
                return 1;

        w.left   = static_cast<std::int16_t>(x1);
        w.top    = static_cast<std::int16_t>(y1);
        w.right  = static_cast<std::int16_t>(x2);
        w.bottom = static_cast<std::int16_t>(y2);
        // Only the three shadow kinds are drawn; any other is none.
        if (shadow < SHADOW_GREY || shadow > SHADOW_DARK ||
            x2 + 2 > info.width || y2 + 1 > info.height)
                shadow = SHADOW_NONE;
        if (shadow != SHADOW_NONE) {
                w.right  = static_cast<std::int16_t>(x2 + 2);
                w.bottom = static_cast<std::int16_t>(y2 + 1);
        }
        w.frame = static_cast<std::int16_t>(
            frame == FRAME_SINGLE || frame == FRAME_DOUBLE ? frame
                                                           : FRAME_NONE);
        w.shadow = static_cast<std::int16_t>(shadow);

        const std::size_t cells = buffer_cells(w);
        w.image.reset(new (std::nothrow) platform::Cell[cells]);
        w.saved.reset(new (std::nothrow) platform::Cell[cells]);
        if (!w.image || !w.saved) {
                w = TextWindow{};
                return 1;
        }
        w.mono   = static_cast<std::int16_t>(mono ? 1 : 2);
        w.screen = &screen;

        screen.read_rect(w.left, w.top, w.right, w.bottom, w.image.get());
        const std::uint8_t attr = colour::attribute(background, foreground);
        draw_frame(w, x1, y1, x2, y2, attr);
        screen.read_rect(w.left, w.top, w.right, w.bottom, w.saved.get());
        return 0;
}

void win_show(TextWindow& w)
{
        if (!w.image)
                return;
        // Showing again is a refresh: what lies underneath is the window now.
        if (w.shown != 1)
                w.screen->read_rect(w.left, w.top, w.right, w.bottom,
                                    w.saved.get());
        w.screen->write_rect(w.left, w.top, w.right, w.bottom, w.image.get());
        w.shown = 1;
}

void win_hide(TextWindow& w)
{
        if (!w.saved)
                return;
        w.screen->write_rect(w.left, w.top, w.right, w.bottom, w.saved.get());
        w.shown = 0;
}

void win_destroy(TextWindow& w)
{
        if (w.shown == 1) {
                w.shown = 0;
                win_hide(w);
        }
        w.image.reset();
        w.saved.reset();
}
