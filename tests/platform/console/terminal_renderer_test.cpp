/*
 * Compares the bytes a TerminalRenderer sends for a TextScreen with literal escape sequences. A
 * renderer remembers what it has sent, so several tests draw a screen once, change cells or the
 * cursor, and look only at what the next render adds. A first render, a moved view and a hand-over
 * start again from a cleared terminal. On a terminal smaller than the screen, the tests mark cells
 * with letters to pin down which part is shown. The last tests derive the terminal's traits from
 * environment settings.
 */
#include "platform/console/terminal_renderer.h"

#include "platform/process/environment.h"

#include <gtest/gtest.h>

namespace {

using platform::ColourDepth;
using platform::TerminalRenderer;
using platform::TerminalTraits;
using platform::TextScreen;

// UTF-8 output, 16 colours and cursor shape sequences. Other traits in these tests change one of
// the three: a false first field gives ASCII glyphs, a false last field leaves out the shape
// sequence.
const TerminalTraits ansi16{true, ColourDepth::ansi16, true};

// A renderer that has drawn `screen` once already.
TerminalRenderer drawn(const TerminalTraits& traits, const TextScreen& screen,
                       int columns = 80, int rows = 25)
{
        TerminalRenderer renderer(traits);
        // The size must be known before the first render, which places the view for it.
        renderer.resize(columns, rows);
        // These bytes are dropped. What counts is the state they leave in the renderer: a later
        // render is compared with `screen` as drawn here.
        std::string first;
        renderer.render(screen, first);
        return renderer;
}

std::string render(TerminalRenderer& renderer, const TextScreen& screen)
{
        // A fresh string for each call, so the result holds the bytes of this render alone.
        std::string out;
        renderer.render(screen, out);
        return out;
}

TEST(TerminalRenderer, FirstRenderClearsAndDrawsEveryCell)
{
        TextScreen screen;
        // The attribute's low half is the foreground and the high half the background: 0x1F is
        // bright white (97) on blue (44). Glyph 0xC9 is a double-line corner, sent as the three
        // UTF-8 bytes E2 95 94.
        screen.at(1, 1) = {0xC9, 0x1F};
        TerminalRenderer renderer(ansi16);
        const std::string out = render(renderer, screen);
        // Searching backwards from position 0 can match only at the start, so this asks for a
        // prefix: reset, home, clear, then the first cell.
        EXPECT_EQ(out.rfind("\x1b[0m\x1b[H\x1b[2J\x1b[97;44m\xE2\x95\x94", 0),
                  0u);
        // Never the alternate screen.
        EXPECT_EQ(out.find("\x1b[?1049"), std::string::npos);
        EXPECT_TRUE(renderer.drawn());
}

// Cells put on a blank screen that has been drawn already, and the exact bytes that must follow.
// In 0x8C the top bit is blink (5) and C is bright red (91); the black background needs no code.
// After an 'A' in column 10 the cursor stands in column 11, so a 'B' in column 15 is reached with
// a move of 4. The closing move to row 1 brings the cursor back to its place on the screen.
struct ChangeCase
{
        const char* name;
        TerminalTraits traits;
        std::vector<std::pair<int, platform::Cell>> cells; // column on row 5
        std::string bytes;
};

// clang-format off
const ChangeCase change_cases[] = {
        {"one cell, 16 colours", ansi16, {{10, {'A', 0x1F}}},
         "\x1b[5;10H\x1b[97;44mA\x1b[1H"},
        {"one cell, 24-bit", {true, ColourDepth::truecolor, true}, {{10, {'A', 0x1F}}},
         "\x1b[5;10H\x1b[38;2;255;255;255;48;2;0;0;170mA\x1b[1H"},
        {"blink and a bright foreground", ansi16, {{10, {'B', 0x8C}}},
         "\x1b[5;10H\x1b[5;91mB\x1b[1H"},
        {"two cells on a row", ansi16, {{10, {'A', 0x07}}, {15, {'B', 0x07}}},
         "\x1b[5;10HA\x1b[4CB\x1b[1H"},
        {"a run shares one move and one colour", ansi16, {{10, {'A', 0x4F}}, {11, {'B', 0x4F}}},
         "\x1b[5;10H\x1b[97;41mAB\x1b[1H"},
        {"mono reverse", {true, ColourDepth::mono, true}, {{10, {'R', 0x70}}},
         "\x1b[5;10H\x1b[7mR\x1b[1H"},
        {"mono bright and underline", {true, ColourDepth::mono, true}, {{10, {'H', 0x0F}}, {11, {'U', 0x01}}},
         "\x1b[5;10H\x1b[1mH\x1b[22;4mU\x1b[1H"},
        {"mono 00h hides the glyph", {true, ColourDepth::mono, true}, {{10, {'X', 0x00}}},
         "\x1b[5;10H \x1b[1H"},
        {"ASCII stand-ins", {false, ColourDepth::ansi16, true}, {{10, {0xCD, 0x07}}, {11, {0x82, 0x07}}},
         "\x1b[5;10H=e\x1b[1H"},
        {"a face glyph places the cursor again", ansi16, {{10, {0x01, 0x07}}, {11, {'x', 0x07}}},
         "\x1b[5;10H\xE2\x98\xBA\x1b[5;11Hx\x1b[1H"},
};
// clang-format on

TEST(TerminalRenderer, SendsOnlyChangedCells)
{
        for (const ChangeCase& c : change_cases) {
                SCOPED_TRACE(c.name);
                TextScreen screen;
                TerminalRenderer renderer = drawn(c.traits, screen);
                // Nothing has changed since drawn(), so not even a cursor move may be sent.
                EXPECT_EQ(render(renderer, screen), "");
                for (const auto& [column, cell] : c.cells)
                        screen.at(column, 5) = cell;
                // Both sides are compared in printed form, so a failure shows escape bytes as
                // readable text.
                EXPECT_EQ(::testing::PrintToString(render(renderer, screen)),
                          ::testing::PrintToString(c.bytes));
        }
}

TEST(TerminalRenderer, PlacesAgainAfterTheLastColumn)
{
        TextScreen screen;
        TerminalRenderer renderer = drawn(ansi16, screen);
        // From column 1, where the first render left the cursor, column 80 is a move of 79.
        screen.at(80, 1)          = {'a', 0x07};
        screen.at(1, 2)           = {'b', 0x07};
        // The cursor belongs right after the 'b', so no closing move is expected.
        screen.cursor_column      = 2;
        screen.cursor_row         = 2;
        // After a glyph in the last column, terminals differ on where the cursor stands. The 'b'
        // therefore gets an absolute move, although it is the next cell in reading order.
        EXPECT_EQ(render(renderer, screen), "\x1b[79Ca\x1b[2Hb");
}

TEST(TerminalRenderer, ShowsAndHidesTheCursor)
{
        TextScreen screen;
        TerminalRenderer renderer(ansi16);
        EXPECT_NE(render(renderer, screen).find("\x1b[3 q\x1b[?25h"),
                  std::string::npos);
        screen.cursor_shape = platform::cursor_hidden;
        // Hiding sends this one sequence, with no move and no shape.
        EXPECT_EQ(render(renderer, screen), "\x1b[?25l");
        screen.cursor_shape  = platform::cursor_normal;
        screen.cursor_column = 79;
        screen.cursor_row    = 17;
        // The move comes before the show, so the cursor never appears in its old place. The shape
        // was sent by the first render and is not repeated.
        EXPECT_EQ(render(renderer, screen), "\x1b[17;79H\x1b[?25h");
}

TEST(TerminalRenderer, SmallTerminalShowsThePartThatFits)
{
        TextScreen screen;
        // The view is columns 1 to 40 and rows 1 to 10. 'Y' is in its last corner; each 'X' is one
        // step outside.
        screen.at(40, 10) = {'Y', 0x07};
        screen.at(41, 1)  = {'X', 0x07};
        screen.at(1, 11)  = {'X', 0x07};
        TerminalRenderer renderer(ansi16);
        renderer.resize(40, 10);
        const std::string out = render(renderer, screen);
        EXPECT_NE(out.find('Y'), std::string::npos);
        EXPECT_EQ(out.find('X'), std::string::npos);
        screen.at(50, 5) = {'Z', 0x07};
        // A change outside the view gives no output at all.
        EXPECT_EQ(render(renderer, screen), "");
}

// On a terminal smaller than the screen the rows and columns shown hold the
// cursor; the view moves only as far as it must.
TEST(TerminalRenderer, SmallTerminalFollowsTheCursor)
{
        const struct
        {
                int columns, rows;   // the terminal
                int column, row;     // the cursor on the screen
                // The view moves just far enough to hold the cursor. For column 70 on 60 columns,
                // left is 70 - 60 + 1 = 11; for row 22 on 20 rows, top is 22 - 20 + 1 = 3. The
                // cursor then stands at row 20, column 60 of the terminal.
                int left, top;       // the screen cell at the top left
                const char* placing; // the cursor on the terminal
        } cases[] = {
            {80, 24, 42, 25, 1,  2, "\x1b[24;42H"},
            {80, 24, 42, 24, 1,  1, "\x1b[24;42H"},
            {60, 20, 70, 22, 11, 3, "\x1b[20;60H"},
            {60, 20, 1,  1,  1,  1, "\x1b[?25h"  },
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.placing);
                TextScreen screen;
                // 'L' marks the expected corner, and an 'X' lies just left of it and just above
                // it. A view that starts too early shows an 'X'; one that starts too late misses
                // the 'L'.
                screen.at(c.left, c.top) = {'L', 0x07};
                if (c.left > 1)
                        screen.at(c.left - 1, c.top) = {'X', 0x07};
                if (c.top > 1)
                        screen.at(c.left, c.top - 1) = {'X', 0x07};
                screen.cursor_column = c.column;
                screen.cursor_row    = c.row;
                TerminalRenderer renderer(ansi16);
                renderer.resize(c.columns, c.rows);
                const std::string out = render(renderer, screen);
                // The first cell drawn is the one at the top left.
                EXPECT_LT(out.find('L'), out.find(' ')) << out;
                EXPECT_EQ(out.find('X'), std::string::npos);
                EXPECT_NE(out.find(c.placing), std::string::npos);
        }
}

// An area kept in view (a select bar, a popup) is held whole where it fits,
// and in place of a hidden cursor; a shown cursor is held as well.
TEST(TerminalRenderer, SmallTerminalHoldsTheAreaKeptInView)
{
        const struct
        {
                const char* what;
                int columns, rows; // the terminal
                int before_column; // the shown cursor that placed the view
                // Left, top, right and bottom, all inclusive. For {68, 6, 72, 6} on 60 columns,
                // left becomes 72 - 60 + 1 = 13.
                platform::ScreenArea area;
                int column, row; // the cursor on the screen
                int shape;
                int left, top; // the screen cell at the top left
        } cases[] = {
  // clang-format off
            {"a bar right of the view, the hidden cursor left of it",
             60, 20, 39, {68, 6, 72, 6},  39, 4, platform::cursor_hidden, 13, 1},
            {"a popup left of a view moved right",
             40, 20, 73, {20, 5, 26, 8},  73, 6, platform::cursor_hidden, 20, 1},
            {"an area wider than the view shows its left part",
             40, 20, 73, {1, 2, 79, 19},  39, 4, platform::cursor_hidden, 1,  1},
            {"a shown cursor in the area",
             60, 20, 1,  {28, 8, 69, 8},  68, 8, platform::cursor_normal, 10, 1},
            {"a popup below a low view",
             60, 12, 1,  {22, 7, 60, 14}, 39, 4, platform::cursor_hidden, 1,  3},
  // clang-format on
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.what);
                TextScreen screen;
                screen.at(c.left, c.top) = {'L', 0x07};
                if (c.left > 1)
                        screen.at(c.left - 1, c.top) = {'X', 0x07};
                if (c.top > 1)
                        screen.at(c.left, c.top - 1) = {'X', 0x07};
                screen.cursor_column = c.before_column;
                screen.cursor_row    = 6;
                // The first draw has no kept area yet, so the cursor alone places the view. Column
                // 73 on 40 columns puts its left edge at 34, from where the popup case must move
                // back to 20.
                TerminalRenderer renderer =
                    drawn(ansi16, screen, c.columns, c.rows);
                screen.kept_in_view  = c.area;
                screen.cursor_column = c.column;
                screen.cursor_row    = c.row;
                screen.cursor_shape  = c.shape;
                // Forces a full redraw, so the first cell sent is the corner. The view's position
                // survives it: starting from column 1, columns 20 to 26 would already fit and left
                // would not become 20.
                renderer.invalidate();
                const std::string out = render(renderer, screen);
                EXPECT_LT(out.find('L'), out.find(' ')) << out;
                EXPECT_EQ(out.find('X'), std::string::npos) << out;
        }
}

TEST(TerminalRenderer, AViewMovedByTheCursorIsDrawnAgain)
{
        TextScreen screen;
        screen.at(1, 1)           = {'T', 0x07};
        screen.at(1, 25)          = {'B', 0x07};
        TerminalRenderer renderer = drawn(ansi16, screen, 80, 24);
        // Row 25 moves the view from rows 1-24 to rows 2-25. Every shown cell shifts, hence the
        // clear, and 'T' in row 1 drops out.
        screen.cursor_row         = 25;
        const std::string down    = render(renderer, screen);
        EXPECT_NE(down.find("\x1b[2J"), std::string::npos);
        EXPECT_NE(down.find('B'), std::string::npos);
        EXPECT_EQ(down.find('T'), std::string::npos);
        screen.cursor_row    = 1;
        const std::string up = render(renderer, screen);
        EXPECT_NE(up.find('T'), std::string::npos);
        EXPECT_EQ(up.find('B'), std::string::npos);
}

TEST(TerminalRenderer, LeavesTheCursorBelowTheScreen)
{
        TextScreen screen;
        TerminalRenderer at_25 = drawn(ansi16, screen);
        // With 25 rows there is no line below the screen, so a line feed on the last row scrolls
        // one up.
        EXPECT_EQ(at_25.leave_bytes(), "\x1b[0m\x1b[0 q\x1b[?25h\x1b[25H\r\n");
        TerminalRenderer at_40 =
            drawn({true, ColourDepth::ansi16, false}, screen, 100, 40);
        // With 40 rows, row 26 is free and a plain move is enough. Without cursor styles there is
        // no shape to reset.
        EXPECT_EQ(at_40.leave_bytes(), "\x1b[0m\x1b[?25h\x1b[26H");
}

TEST(TerminalRenderer, HandOverRedrawsEverythingAfterwards)
{
        TextScreen screen;
        screen.cursor_column      = 7;
        screen.cursor_row         = 3;
        TerminalRenderer renderer = drawn(ansi16, screen);
        // Unlike on leaving, the cursor goes to its own place on the screen, row 3 and column 7.
        EXPECT_EQ(renderer.hand_over_bytes(screen),
                  "\x1b[0m\x1b[0 q\x1b[?25h\x1b[3;7H");
        EXPECT_TRUE(renderer.stale());
        EXPECT_EQ(render(renderer, screen).rfind("\x1b[0m\x1b[H\x1b[2J", 0),
                  0u);
}

struct TraitsCase
{
        // The last three strings are locale settings, strongest first, and an empty one is passed
        // over: "", de_DE.UTF-8, C gives UTF-8, while a leading C gives ASCII whatever follows.
        platform::TerminalEnvironment env;
        bool utf8;
        // no_color wins over a "24bit" setting. Without either, the terminal's name decides, and
        // no name at all means mono.
        ColourDepth colours;
        bool cursor_style;
};

// clang-format off
const TraitsCase traits_cases[] = {
        {{"xterm-256color", {}, false, {}, {}, "en_US.UTF-8"}, true, ColourDepth::ansi16, true},
        {{"xterm-256color", "truecolor", false, {}, {}, "C.utf8"}, true, ColourDepth::truecolor, true},
        {{"tmux-256color", "24bit", true,  {}, {}, {}}, false, ColourDepth::mono, true},
        {{"vt100", {}, false, {}, {}, {}}, false, ColourDepth::mono, true},
        {{"dumb", {}, false, {}, {}, {}}, false, ColourDepth::mono, true},
        {{{}, {}, false, {}, {}, {}}, false, ColourDepth::mono, true},
        {{"linux", {}, false, "", "de_DE.UTF-8", "C"}, true, ColourDepth::ansi16, false},
        {{"xterm", {}, false, "C", "de_DE.UTF-8", "en_US.UTF-8"}, false, ColourDepth::ansi16, true},
};
// clang-format on

TEST(TerminalRenderer, TraitsFromTheEnvironment)
{
        for (const TraitsCase& c : traits_cases) {
                SCOPED_TRACE(c.env.term.value_or("(no TERM)") + " " +
                             c.env.lang.value_or(""));
                const TerminalTraits traits = platform::traits_for(c.env);
                EXPECT_EQ(traits.utf8, c.utf8);
                EXPECT_EQ(traits.colours, c.colours);
                EXPECT_EQ(traits.cursor_style, c.cursor_style);
        }
}

// NO_COLOR asks for monochrome when it holds anything; empty, it is unset.
TEST(TerminalRenderer, NoColorCountsOnlyWhenNotEmpty)
{
        const struct
        {
                std::optional<std::string> value;
                bool mono;
        } cases[] = {
            {std::nullopt, false},
            {"",           false},
            {"1",          true },
            {"0",          true },
        };
        // The test changes the real variable, so its value is kept here and put back at the end. A
        // failed EXPECT_EQ does not leave the test, so the restore is still reached.
        const auto kept = platform::get_env("NO_COLOR");
        for (const auto& c : cases) {
                SCOPED_TRACE(c.value.value_or("(unset)"));
                platform::set_env("NO_COLOR", c.value);
                EXPECT_EQ(platform::read_terminal_environment().no_color,
                          c.mono);
        }
        platform::set_env("NO_COLOR", kept);
}

} // namespace
