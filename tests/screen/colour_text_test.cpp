/*
 * Pins how a line printed into a window reaches the screen: where it starts and is cut, how colour
 * codes and attribute halves given as -1 resolve, and how colour pairs are mapped on a monochrome
 * window. The usual path is win_create, win_show, then a print, after which characters and
 * attributes are read back from the fake screen. A line printed while the window is hidden appears
 * only at win_show. Several tests blank a row before each case, so that leftovers of a longer text
 * cannot disturb the next.
 */
#include "screen/window.h"

#include "fakes/fake_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::Cell;

constexpr std::uint8_t inside = 0x1F; // white on blue

// The worked example: frame 20,10 to 60,15 with a shadow, so T = 39 (screen
// columns 21 to 59) and `right` = 62.
class Line : public ::testing::Test
{
protected:
        void SetUp() override
        {
                win_create(w, screen, 20, 10, 60, 15, 1, 15, FRAME_SINGLE,
                           SHADOW_DARK);
                // Shown from the start, so in these tests a print reaches the fake screen at once.
                win_show(w);
        }
        // Characters of screen row `row`, columns from..to.
        std::string text(int row, int from = 21, int to = 59) const
        {
                return screen.row_text(row, from, to);
        }
        std::uint8_t attr(int column, int row) const
        {
                return screen.screen.at(column, row).attr;
        }
        fakes::FakeScreen screen;
        TextWindow w;
};

std::string blanks(int n)
{
        return std::string(static_cast<std::size_t>(n), ' ');
}

// The text area of row 1 as it should read: `visible` from screen column
// `first` on, blanks elsewhere.
std::string row_of(int first, const std::string& visible)
{
        // 39 blanks, one for each text column. The result stays 39 long only while the visible
        // text fits: "He" at column 58 fills offsets 37 and 38, the last two.
        std::string row = blanks(39);
        return row.replace(static_cast<std::size_t>(first - 21), visible.size(),
                           visible);
}

TEST_F(Line, Alignment)
{
        // 60 distinct characters, more than the 39 text columns, so a cut shows which end was
        // lost.
        const std::string sixty =
            "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWX";
        const std::string cut       = sixty.substr(0, 39);
        // From screen column 26 to 59 there is room for 34 characters.
        const std::string cut_at_26 = sixty.substr(0, 34);
        // '//WHello' counts the slash after the first character and the W:
        // L 7. A column of T or more writes nothing. A text cut at T starts
        // at text column 1 when centred.
        const struct
        {
                const char* text;
                int align;
                // Centring Hello leaves (39 - 5) / 2 = 17 columns before it, so it starts at 21 +
                // 17 = 38; right alignment leaves 34, so 55. Column 1 starts at 22 and column 37
                // at 58, which has room for two characters. -3 starts at 21, as ALIGN_LEFT does.
                int first; // screen column of the first visible character
                std::string visible;
        } cases[] = {
            {"Hello",          ALIGN_CENTRE, 38, "Hello"   },
            {"//WHello",       ALIGN_CENTRE, 37, "Hello"   },
            {"Hello",          ALIGN_RIGHT,  55, "Hello"   },
            {"Hello",          ALIGN_LEFT,   21, "Hello"   },
            {"Hello",          ALIGN_PAD,    21, "Hello"   },
            {"Hello",          1,            22, "Hello"   },
            {"Hello",          -3,           21, "Hello"   },
            {"Hello",          37,           58, "He"      },
            {"Hello",          39,           21, ""        },
            {"Hello",          61,           21, ""        },
            {"",               ALIGN_CENTRE, 21, ""        },
            {"a//xb",          ALIGN_LEFT,   21, "a//xb"   },
            {"///Wb",          ALIGN_LEFT,   21, "/b"      },
            {"a\nb\rc\ad\be",  ALIGN_LEFT,   21, "abcde"   },
            {"//YFred//W has", ALIGN_LEFT,   21, "Fred has"},
            {sixty.c_str(),    ALIGN_CENTRE, 21, cut       },
            {sixty.c_str(),    ALIGN_RIGHT,  21, cut       },
            {sixty.c_str(),    5,            26, cut_at_26 },
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(testing::Message()
                             << '"' << c.text << "\" at " << c.align);
                // Without this a short text would leave the end of the case before on the row.
                win_print(w, ALIGN_PAD, 1, 1, 15, " "); // a blank row first
                win_print(w, c.align, 1, 1, 15, c.text);
                EXPECT_EQ(text(11), row_of(c.first, c.visible));
                EXPECT_EQ(screen.screen.at(20, 11).ch, 0xB3);
                EXPECT_EQ(screen.screen.at(60, 11).ch, 0xB3);
        }
}

// Column 0 puts the first character on the left frame, screen column 20, whereas column 1 starts
// at 22. The cut is still at 39 characters, which reach column 58, so 59 stays blank and the right
// frame at 60 is kept.
TEST_F(Line, StartedOnTheFrameColumnEndsTwoBeforeTheFrame)
{
        const std::string long_text(50, 'x');
        win_print(w, 0, 2, 1, 14, long_text.c_str());
        EXPECT_EQ(text(12, 20, 60), std::string(39, 'x') + " \xB3");
}

// win_print_plain shows slashes and colour letters as text and leaves the colour alone, yet it
// drops a line feed just as win_print does.
TEST_F(Line, PlainTextTakesCodesLiterally)
{
        // clang-format off
        const struct
        {
                const char* text;
                int align;
                std::string shown;
        } cases[] = {
            {"//YFred",  ALIGN_LEFT,   "//YFred" + blanks(32)              },
            // L counts the slashes: 6, so it starts one column earlier.
            {"//WHello", ALIGN_CENTRE, blanks(16) + "//WHello" + blanks(15)},
            {"a\nb",     ALIGN_LEFT,   "ab" + blanks(37)                   },
        };
        // clang-format on
        for (const auto& c : cases) {
                SCOPED_TRACE(c.text);
                win_print(w, ALIGN_PAD, 1, 1, 15, " ");
                win_print_plain(w, c.align, 1, 1, 15, c.text);
                EXPECT_EQ(text(11), c.shown);
                // The first visible cell lies at its offset in the row plus 21. For //YFred its
                // attribute would be 0x1E if the code had been obeyed.
                EXPECT_EQ(
                    attr(21 + static_cast<int>(c.shown.find_first_not_of(' ')),
                         11),
                    inside);
        }
}

TEST_F(Line, ColourCodesSwitchTheForeground)
{
        // The foreground 7 passed in reaches no cell, because the text opens with a code. The four
        // letters of Fred take 0x1E; the blank and the word after the second code take 0x1F.
        win_print(w, ALIGN_LEFT, 1, 1, 7, "//YFred//W has");
        const std::uint8_t expected[] = {0x1E, 0x1E, 0x1E, 0x1E,
                                         0x1F, 0x1F, 0x1F, 0x1F};
        for (int i = 0; i < 8; ++i)
                EXPECT_EQ(attr(21 + i, 11), expected[i]) << i;

        const struct
        {
                char letter;
                // -1 marks a letter that is no code and stays in the text. Case matters: Y is 14,
                // but y is not a code.
                int colour;
        } letters[] = {
            {'k', 0 },
            {'b', 1 },
            {'g', 2 },
            {'c', 3 },
            {'r', 4 },
            {'m', 5 },
            {'n', 6 },
            {'w', 7 },
            {'K', 8 },
            {'B', 9 },
            {'G', 10},
            {'C', 11},
            {'R', 12},
            {'M', 13},
            {'Y', 14},
            {'W', 15},
            {'y', -1},
            {'N', -1},
            {'x', -1},
        };
        for (const auto& l : letters) {
                SCOPED_TRACE(l.letter);
                // The dash before the code keeps the colour passed in and the z after it takes the
                // new one, so one print shows both.
                const std::string coded = std::string("-//") + l.letter + "z";
                win_print(w, ALIGN_PAD, 2, 1, 7, coded.c_str());
                if (l.colour < 0) {
                        EXPECT_EQ(text(12, 21, 25), coded);
                } else {
                        // The blank after z shows that the code itself used no column.
                        EXPECT_EQ(text(12, 21, 23), "-z ");
                        EXPECT_EQ(attr(22, 12), 0x10 + l.colour);
                        EXPECT_EQ(attr(21, 12), 0x17);
                }
        }
}

TEST_F(Line, PadColoursTheWholeTextArea)
{
        // Background 2 and foreground 14 make 0x2E, which has to cover the 5 letters and the 34
        // blanks after them, but not the frame.
        win_print(w, ALIGN_PAD, 3, 2, 14, "Hello");
        EXPECT_EQ(text(13), "Hello" + blanks(34));
        for (int column = 21; column <= 59; ++column)
                EXPECT_EQ(attr(column, 13), 0x2E) << column;
        EXPECT_EQ(attr(20, 13), inside);
        EXPECT_EQ(attr(60, 13), inside);

        win_print(w, ALIGN_LEFT, 4, 2, 14, "Hello");
        EXPECT_EQ(attr(25, 14), 0x2E);
        // Without padding, the cell just after the last letter keeps its old attribute.
        EXPECT_EQ(attr(26, 14), inside);
}

TEST_F(Line, AttributeRuleKeepsTheHalfGivenAsMinusOne)
{
        const struct
        {
                // -1 keeps that half: starting from 0x1F, -1/14 gives 0x1E and 2/-1 gives 0x2F.
                // Background 10 loses its top bit and becomes 2.
                int background, foreground;
                std::uint8_t attr;
        } cases[] = {
            {2,  14, 0x2E},
            {-1, 14, 0x1E},
            {2,  -1, 0x2F},
            {-1, -1, 0x1F},
            {10, 14, 0x2E}, // only three background bits
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(testing::Message()
                             << c.background << "/" << c.foreground);
                // Puts the cell back to 0x1F, which is also the window's own pair, so the value of
                // a kept half is known. Otherwise -1/14 would find the 0x2E of the case before.
                win_print(w, ALIGN_PAD, 1, 1, 15, " ");
                win_print(w, ALIGN_LEFT, 1, c.background, c.foreground, "X");
                EXPECT_EQ(screen.screen.at(21, 11), (Cell{'X', c.attr}));
        }
}

TEST_F(Line, RowsOutsideTheWindowAreIgnored)
{
        const platform::TextScreen before = screen.screen;
        // Row 6 would be screen row 16, where the shadow lies, and row -1 would be screen row 9,
        // above the frame.
        win_print(w, ALIGN_LEFT, 6, 1, 15, "below");
        win_print(w, ALIGN_LEFT, -1, 1, 15, "above");
        EXPECT_EQ(screen.screen.cells, before.cells);

        // Rows 5 and 0 are the bottom and top of the frame itself, screen rows 15 and 10. They can
        // be written over, and the line pieces past the text stay.
        win_print(w, ALIGN_LEFT, 5, 1, 15, "keys");
        EXPECT_EQ(text(15, 20, 26), "\xC0keys\xC4\xC4");
        win_print(w, ALIGN_LEFT, 0, 1, 15, "title");
        EXPECT_EQ(text(10, 20, 26), "\xDAtitle\xC4");
}

TEST_F(Line, ShownWindowRefreshesOnlyItsRow)
{
        // clang-format off
        const struct
        {
                int align;
                std::string row_11; // screen columns 20 to 62 afterwards
        } cases[] = {
  // From text column 1 through `right` - 1, which takes in the
  // frame and one shadow column.
            {ALIGN_LEFT, "#x" + blanks(38) + "\xB3\xDB#"                },
            {0,          "x " + blanks(38) + "\xB3\xDB#"                },
            // A column below `right` writes nothing but still refreshes;
            // one at `right` does neither.
            {61,         "# " + blanks(38) + "\xB3\xDB#"                },
            {62,         "##" + blanks(18) + "#" + blanks(19) + "\xB3##"},
        };
        // clang-format on
        for (const auto& c : cases) {
                SCOPED_TRACE(c.align);
                // Blanked before the marks are set, so the marks lie on the screen only and not in
                // the window's image. Wherever a mark is gone afterwards, the refresh copied the
                // image over it.
                win_print(w, ALIGN_PAD, 1, 1, 15, " ");
                // Output that covered the window since it was shown.
                for (int column : {20, 21, 40, 61, 62})
                        for (int row : {11, 12})
                                screen.screen.at(column, row) = {'#', 0x4E};
                win_print(w, c.align, 1, 1, 15, "x");
                EXPECT_EQ(text(11, 20, 62), c.row_11);
                for (int column : {20, 21, 40, 61, 62})
                        EXPECT_EQ(screen.screen.at(column, 12).ch, '#')
                            << "row 12 untouched at " << column;
        }
}

TEST(HiddenLine, ReachesTheScreenWhenShown)
{
        fakes::FakeScreen screen;
        TextWindow w;
        win_create(w, screen, 20, 10, 60, 15, 1, 15, FRAME_SINGLE, SHADOW_DARK);
        win_print(w, ALIGN_CENTRE, 2, 1, 14, "Hello");
        // The print changed only the window's image; win_show brings both text and colour to the
        // screen.
        EXPECT_EQ(screen.row_text(12, 38, 42), "     ");
        win_show(w);
        EXPECT_EQ(screen.row_text(12, 38, 42), "Hello");
        EXPECT_EQ(screen.screen.at(38, 12).attr, 0x1E);
}

TEST(Printf, FormatsAndNeverCuts)
{
        fakes::FakeScreen screen;
        TextWindow w;
        win_create(w, screen, 1, 1, 80, 5, 1, 15, FRAME_SINGLE, SHADOW_NONE);
        win_show(w);
        // The format is expanded before the codes are read, so //Y colours the last word, which
        // starts at screen column 14.
        win_printf(w, ALIGN_LEFT, 1, 1, 7, "%s has %ld //Ydays", "Fred", 12L);
        EXPECT_EQ(screen.row_text(1 + 1, 2, 18), "Fred has 12 days ");
        EXPECT_EQ(screen.screen.at(14, 2).attr, 0x1E);

        // Many codes before the words: past 99 characters, still shown.
        std::string codes;
        // 40 codes of 3 characters make 120.
        for (int i = 0; i < 40; ++i)
                codes += "//Y";
        win_printf(w, ALIGN_LEFT, 2, 1, 7, "%s%s", codes.c_str(), "END");
        EXPECT_EQ(screen.row_text(3, 2, 5), "END ");
        // As plain text the codes take columns, so the row is full after 78 characters, screen
        // columns 2 to 79, which is 26 whole codes.
        win_printf_plain(w, ALIGN_LEFT, 3, 1, 7, "%s", codes.c_str());
        EXPECT_EQ(screen.row_text(4, 2, 79), codes.substr(0, 78));
}

TEST(MonoColours, PairsOnAMonochromeWindow)
{
        fakes::FakeScreen screen;
        // Set before win_create, which settles whether the window is a monochrome one.
        screen.mode = 7;
        TextWindow w;
        win_create(w, screen, 10, 5, 40, 10, 0, 15, FRAME_SINGLE, SHADOW_NONE);
        const struct
        {
                // In these cases backgrounds 5 and 7 become light grey, while 0, 1 and 4 become
                // black; -1 follows the black window. A foreground of 8 or more becomes 15, and a
                // lower one, -1 included, becomes 8 on black and 0 on light grey. So 7/12 gives
                // 7/15 and 5/3 gives 7/0.
                int background, foreground, mono_background, mono_foreground;
        } cases[] = {
            {1,  15, 0, 15},
            {1,  2,  0, 8 },
            {7,  0,  7, 0 },
            {7,  12, 7, 15},
            {5,  3,  7, 0 },
            {4,  14, 0, 15},
            {0,  8,  0, 15},
            {-1, -1, 0, 8 },
            {-1, 9,  0, 15},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(testing::Message()
                             << c.background << "/" << c.foreground);
                // Copies, because win_mono_colours writes its answers through the pointers.
                int background = c.background;
                int foreground = c.foreground;
                win_mono_colours(w, &background, &foreground);
                EXPECT_EQ(background, c.mono_background);
                EXPECT_EQ(foreground, c.mono_foreground);
        }
}

TEST(MonoColours, AbsentHalfComesFromTheFirstImageCell)
{
        fakes::FakeScreen screen;
        screen.mode = 7;
        TextWindow w;
        win_create(w, screen, 10, 5, 40, 10, 7, 0, FRAME_SINGLE,
                   SHADOW_NONE); // 70h
        // With no background passed, the window's light grey decides and 3 becomes 0; on black it
        // would be 8.
        int foreground = 3;
        win_mono_colours(w, nullptr, &foreground);
        EXPECT_EQ(foreground, 0); // on light grey
        int background = 1;
        win_mono_colours(w, &background, nullptr);
        EXPECT_EQ(background, 0);
}

TEST(MonoColours, ColourWindowsKeepTheirPairs)
{
        fakes::FakeScreen screen;
        TextWindow w;
        win_create(w, screen, 10, 5, 40, 10, 1, 15, FRAME_SINGLE, SHADOW_NONE);
        int background = 5;
        int foreground = -1;
        // The window is a colour one here, so even the -1 passes through unresolved.
        win_mono_colours(w, &background, &foreground);
        EXPECT_EQ(background, 5);
        EXPECT_EQ(foreground, -1);
}

TEST(MonoColours, LinesOnAMonochromeWindow)
{
        fakes::FakeScreen screen;
        screen.mode = 7;
        TextWindow w;
        win_create(w, screen, 10, 5, 40, 10, 0, 15, FRAME_SINGLE, SHADOW_NONE);
        win_show(w);
        // clang-format off
        const struct
        {
                bool coded;
                const char* text;
                int background, foreground;
                std::string shown;
                // One attribute for each visible character. For "ab//Rcd", 4/7 maps to 0x08, then
                // the code brings in 12, which maps to 0x0F.
                std::vector<std::uint8_t> attrs;
        } cases[] = {
            // A slash pair without a colour letter maps the pair again,
            // which turns dark grey into white.
            {true,  "ab//xcd",  0,  2, "ab//xcd", {0x08, 0x08, 0x08, 0x0F, 0x0F, 0x0F, 0x0F}},
            {false, "ab//xcd",  0,  2, "ab//xcd", {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08}},
            {true,  "ab//Rcd",  4,  7, "abcd",    {0x08, 0x08, 0x0F, 0x0F}},
            {true,  "ab",      -1, -1, "ab",      {0x08, 0x08}},
            {true,  "ab",       6,  1, "ab",      {0x70, 0x70}},
        };
        // clang-format on
        for (const auto& c : cases) {
                SCOPED_TRACE(c.text);
                if (c.coded)
                        win_print(w, ALIGN_LEFT, 1, c.background, c.foreground,
                                  c.text);
                else
                        win_print_plain(w, ALIGN_LEFT, 1, c.background,
                                        c.foreground, c.text);
                // Only the cells this case wrote are read, so the row need not be blanked between
                // cases.
                const int n = static_cast<int>(c.shown.size());
                EXPECT_EQ(screen.row_text(6, 11, 10 + n), c.shown);
                for (int i = 0; i < n; ++i)
                        EXPECT_EQ(screen.screen.at(11 + i, 6).attr,
                                  c.attrs[static_cast<std::size_t>(i)])
                            << i;
        }
}

} // namespace
