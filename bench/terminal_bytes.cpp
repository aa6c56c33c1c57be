// Bytes sent to the terminal by the renderer: a full redraw, a notice window
// shown over a drawn screen, and one changed cell, for each colour depth.
#include "platform/console/terminal_renderer.h"
#include "platform/console/text_screen.h"

#include <cstdio>
#include <string>

namespace {

using platform::Cell;
using platform::ColourDepth;
using platform::TerminalRenderer;
using platform::TextScreen;

// Draws screens in memory, passes them through the renderer and counts the bytes produced for each
// kind of terminal. One renderer takes the full screen, the notice and the single cell in that
// order, so each later count covers only what changed since the render before. Coordinates start
// at 1, and a filled rectangle includes its right column and bottom row.
void fill(TextScreen& screen, int left, int top, int right, int bottom,
          Cell cell)
{
        for (int row = top; row <= bottom; ++row)
                for (int column = left; column <= right; ++column)
                        screen.at(column, row) = cell;
}

// Stays on one row up to the terminating zero and does not wrap or clip, so the caller must choose
// a column from which the text fits.
void put(TextScreen& screen, int column, int row, const char* text,
         std::uint8_t attr)
{
        for (; *text != '\0'; ++text, ++column)
                screen.at(column, row) = {static_cast<std::uint8_t>(*text),
                                          attr};
}

// A busy screen like the editor's: a shaded desktop, a title bar, a framed
// main window with text and a status line.
TextScreen editor_screen()
{
        TextScreen screen;
        fill(screen, 1, 1, 80, 25, {0xB1, 0x17});
        fill(screen, 1, 1, 80, 1, {' ', 0x70});
        put(screen, 3, 1, "Configuration", 0x70);
        fill(screen, 10, 4, 70, 20, {' ', 0x1F});
        // Rows 5 to 19 leave one blank window row above and below. Even rows get 0x1E and odd rows
        // 0x1B, so neighbouring rows differ in colour.
        for (int row = 5; row <= 19; ++row)
                put(screen, 12, row, "Setting ........................ value",
                    static_cast<std::uint8_t>(row % 2 == 0 ? 0x1E : 0x1B));
        fill(screen, 1, 25, 80, 25, {' ', 0x30});
        put(screen, 2, 25, "F1 Help  Esc Exit  Alt-D DOS", 0x30);
        return screen;
}

// A notice: a double frame in white on red with a grey shadow.
void show_notice(TextScreen& screen)
{
        const int left = 20, top = 9, right = 60, bottom = 14;
        fill(screen, left, top, right, bottom, {' ', 0x4F});
        // The edges stop one cell short of the corners, which are set below. They must follow the
        // fill of the whole box, which would wipe them.
        fill(screen, left + 1, top, right - 1, top, {0xCD, 0x4F});
        fill(screen, left + 1, bottom, right - 1, bottom, {0xCD, 0x4F});
        fill(screen, left, top + 1, left, bottom - 1, {0xBA, 0x4F});
        fill(screen, right, top + 1, right, bottom - 1, {0xBA, 0x4F});
        screen.at(left, top)     = {0xC9, 0x4F};
        screen.at(right, top)    = {0xBB, 0x4F};
        screen.at(left, bottom)  = {0xC8, 0x4F};
        screen.at(right, bottom) = {0xBC, 0x4F};
        // The 27 characters take columns 27 to 53, which leaves six free cells on each side inside
        // the frame at columns 20 and 60.
        put(screen, 27, 11, "GTPATH Environment Variable", 0x4F);
        put(screen, 32, 12, "Has Not Been Set", 0x4F);
        // Only the attribute changes, so the characters under the shadow stay. This loop covers
        // columns 61 and 62 on rows 10 to 15; the next adds row 15 from column 22.
        for (int row = top + 1; row <= bottom + 1; ++row)
                for (int column = right + 1; column <= right + 2; ++column)
                        screen.at(column, row).attr = 0x08;
        for (int column = left + 2; column <= right + 2; ++column)
                screen.at(column, bottom + 1).attr = 0x08;
}

std::size_t render(TerminalRenderer& renderer, const TextScreen& screen)
{
        std::string out;
        renderer.render(screen, out);
        return out.size();
}

} // namespace

int main()
{
        struct Depth
        {
                const char* name;
                platform::TerminalTraits traits;
        };
        const Depth depths[] = {
            {"16 colours",        {true, ColourDepth::ansi16, true}   },
            {"24-bit",            {true, ColourDepth::truecolor, true}},
            {"mono",              {true, ColourDepth::mono, true}     },
            {"16 colours, ASCII", {false, ColourDepth::ansi16, true}  },
        };
        std::printf("%-18s %12s %12s %12s %10s\n", "terminal", "blank redraw",
                    "full redraw", "notice", "one cell");
        for (const Depth& depth : depths) {
                // A renderer of its own keeps the blank screen from counting as already drawn when
                // the full redraw is measured.
                TerminalRenderer blank(depth.traits);
                const std::size_t blank_bytes = render(blank, TextScreen{});

                TerminalRenderer renderer(depth.traits);
                TextScreen screen            = editor_screen();
                const std::size_t full_bytes = render(renderer, screen);
                show_notice(screen);
                const std::size_t notice_bytes = render(renderer, screen);
                // Row 20 is the blank last row of the window, below the notice and its shadow, so
                // one plain cell changes in both character and colour.
                screen.at(40, 20)              = {'X', 0x4E};
                const std::size_t cell_bytes   = render(renderer, screen);

                std::printf("%-18s %12zu %12zu %12zu %10zu\n", depth.name,
                            blank_bytes, full_bytes, notice_bytes, cell_bytes);
        }
        return 0;
}
