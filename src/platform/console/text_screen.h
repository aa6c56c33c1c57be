// The PC text screen held in memory: 80 x 25 cells of a code page 437
// character and an attribute byte, and the cursor.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace platform {

struct Cell
{
        std::uint8_t ch                    = ' ';
        std::uint8_t attr                  = 0x07;
        bool operator==(const Cell&) const = default;
};

constexpr int screen_width  = 80;
constexpr int screen_height = 25;

// Cursor shapes as the BIOS sets them.
constexpr int cursor_hidden = 0;
constexpr int cursor_normal = 2;

// A rectangle of cells, inclusive, 1-based.
struct ScreenArea
{
        int left, top, right, bottom;
        bool operator==(const ScreenArea&) const = default;
};

struct TextScreen
{
        std::array<Cell, screen_width * screen_height> cells{};
        int cursor_column = 1; // 1-based
        int cursor_row    = 1;
        int cursor_shape  = cursor_normal;
        // What the sysop works on (a select bar, a popup), which the view of
        // a smaller terminal holds in place of a hidden cursor.
        std::optional<ScreenArea> kept_in_view;

        Cell& at(int column, int row)
        {
                return cells[static_cast<std::size_t>((row - 1) * screen_width +
                                                      (column - 1))];
        }
        const Cell& at(int column, int row) const
        {
                return cells[static_cast<std::size_t>((row - 1) * screen_width +
                                                      (column - 1))];
        }
};

// True when 1 <= left <= right <= width and 1 <= top <= bottom <= height.
bool rect_on_screen(int left, int top, int right, int bottom);

// Copies the rectangle (inclusive, 1-based) row by row into `out`; false and
// no copy when it does not lie on the screen.
bool read_rect(const TextScreen& screen, int left, int top, int right,
               int bottom, Cell* out);

// The same, from `in` onto the screen.
bool write_rect(TextScreen& screen, int left, int top, int right, int bottom,
                const Cell* in);

// Every cell blank in `attr`, the cursor at 1,1.
void clear_screen(TextScreen& screen, std::uint8_t attr);

} // namespace platform
