/*
 * Checks the life of a window on a screen painted with a known pattern. win_create settles size,
 * colours, frame and shadow without drawing; win_show saves what lies underneath and draws;
 * win_hide puts that back; win_destroy does the same for a window still shown and frees its
 * buffers. Because untouched cells can be compared with the pattern, the tests look at what was
 * left alone as well as at what was drawn. Loops that leave a window on the screen repaint the
 * pattern before the next case.
 */
#include "screen/window.h"

#include "fakes/fake_screen.h"

#include <gtest/gtest.h>

namespace {

using platform::Cell;

// Every cell different from its neighbours, so a cell that was moved, lost
// or kept shows.
Cell background_at(int column, int row)
{
        // At column 30, row 12 the character is 'A' + 66 % 26, which is O, and the attribute is
        // 0x10 + 42 % 7 = 0x10. Attributes run from 0x10 to 0x16, so they never match a shadow's
        // 0x00, 0x07 or 0x08.
        return {static_cast<std::uint8_t>('A' + (column + 3 * row) % 26),
                static_cast<std::uint8_t>(0x10 + (column + row) % 7)};
}

void paint_background(fakes::FakeScreen& screen)
{
        for (int row = 1; row <= platform::screen_height; ++row)
                for (int column = 1; column <= platform::screen_width; ++column)
                        screen.screen.at(column, row) =
                            background_at(column, row);
}

bool screen_is_background(const fakes::FakeScreen& screen)
{
        for (int row = 1; row <= platform::screen_height; ++row)
                for (int column = 1; column <= platform::screen_width; ++column)
                        if (!(screen.screen.at(column, row) ==
                              background_at(column, row)))
                                return false;
        return true;
}

class Window : public ::testing::Test
{
protected:
        // Runs before each test, so a test that does not paint for itself still starts from the
        // pattern.
        void SetUp() override { paint_background(screen); }
        Cell at(int column, int row) const
        {
                return screen.screen.at(column, row);
        }
        fakes::FakeScreen screen;
};

// The shadow of a shown window: which cells outside the frame are shadow
// cells, for the first shadowed screen row and column given.
struct Geometry
{
        int x1, y1, x2, y2, kind;
        int right, bottom, shadow;
        // In the terms of the cases this is y1 + R0 - 1, for example 10 + 2 - 1 = 11.
        int shadow_row;    // first screen row of the right shadow
        // Likewise x1 + C0 - 1, for example 20 + 5 - 1 = 24.
        int shadow_column; // first screen column of the bottom shadow
};

// Walks the two columns right of the frame and the row below it, and expects the pattern wherever
// no shadow falls. It fits SHADOW_DARK only, and needs x2 + 2 and y2 + 1 to be on the screen.
void check_shadow(const fakes::FakeScreen& screen, const Geometry& g)
{
        const Cell dark{0xDB, 0x08};
        for (int row = g.y1; row <= g.y2; ++row)
                for (int column : {g.x2 + 1, g.x2 + 2}) {
                        SCOPED_TRACE(testing::Message()
                                     << "right shadow " << column << ","
                                     << row);
                        const Cell expected = row >= g.shadow_row
                                                  ? dark
                                                  : background_at(column, row);
                        EXPECT_EQ(screen.screen.at(column, row), expected);
                }
        for (int column = g.x1; column <= g.x2 + 2; ++column) {
                SCOPED_TRACE(testing::Message() << "bottom shadow " << column);
                // The bottom shadow ends one column short of the right one: for x2 = 60 it reaches
                // 61, and column 62 keeps the pattern.
                const bool shadowed =
                    column >= g.shadow_column && column <= g.x2 + 1;
                const Cell expected =
                    shadowed ? dark : background_at(column, g.y2 + 1);
                EXPECT_EQ(screen.screen.at(column, g.y2 + 1), expected);
        }
}

TEST_F(Window, ShadowGeometry)
{
        // clang-format off
        const Geometry cases[] = {
            // The worked example: R0 2 and C0 5 (a width difference of 40
            // gives 5, not 6).
            {20, 10, 60, 15, SHADOW_DARK, 62, 16, SHADOW_DARK, 11, 24},
            // 41 columns apart: C0 6; 15 rows apart: R0 3.
            {10, 5,  51, 20, SHADOW_DARK, 53, 21, SHADOW_DARK, 7,  15},
            // 60 apart gives 8 where the exact product is 9; R0 4.
            {10, 2,  70, 22, SHADOW_DARK, 72, 23, SHADOW_DARK, 5,  17},
            // Three rows high: R0 is at least 2, so rows 2 and 3.
            {30, 5,  40, 7,  SHADOW_DARK, 42, 8,  SHADOW_DARK, 6,  31},
            // Two columns wide: C0 at least 2.
            {10, 5,  11, 8,  SHADOW_DARK, 13, 9,  SHADOW_DARK, 6,  11},
            // Just fits at the right and bottom edges.
            {60, 5,  78, 24, SHADOW_DARK, 80, 25, SHADOW_DARK, 7,  61},
        };
        // clang-format on
        for (const Geometry& g : cases) {
                SCOPED_TRACE(testing::Message() << g.x1 << "," << g.y1 << " "
                                                << g.x2 << "," << g.y2);
                paint_background(screen);
                TextWindow w;
                // 0 means the window was made. The test stops otherwise, as the checks below need
                // one.
                ASSERT_EQ(win_create(w, screen, g.x1, g.y1, g.x2, g.y2, 1, 15,
                                     FRAME_SINGLE, g.kind),
                          0);
                EXPECT_EQ(w.right, g.right);
                EXPECT_EQ(w.bottom, g.bottom);
                EXPECT_EQ(w.shadow, g.shadow);
                EXPECT_TRUE(screen_is_background(screen))
                    << "creating draws nothing";
                win_show(w);
                check_shadow(screen, g);
                // Destroyed while still shown, so this has to put back the cells under the frame,
                // the text area and both shadow strips.
                win_destroy(w);
                EXPECT_TRUE(screen_is_background(screen));
        }
}

TEST_F(Window, ShadowThatDoesNotFitIsDropped)
{
        const struct
        {
                // One edge without room drops the whole shadow: with y2 = 25 the right side would
                // have fitted (30 + 2), yet `right` falls back to x2 as well.
                int x1, y1, x2, y2;
        } cases[] = {
            {60, 5,  80, 10}, // x2 the last column
            {60, 5,  79, 10}, // x2 + 2 past it
            {10, 20, 30, 25}, // y2 the last row
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(testing::Message() << c.x2 << "," << c.y2);
                paint_background(screen);
                TextWindow w;
                ASSERT_EQ(win_create(w, screen, c.x1, c.y1, c.x2, c.y2, 1, 15,
                                     FRAME_SINGLE, SHADOW_DARK),
                          0);
                EXPECT_EQ(w.right, c.x2);
                EXPECT_EQ(w.bottom, c.y2);
                EXPECT_EQ(w.shadow, SHADOW_NONE);
                win_show(w);
                // Nothing right of or below the frame changed.
                for (int row = 1; row <= platform::screen_height; ++row)
                        for (int column = 1; column <= platform::screen_width;
                             ++column)
                                if (column > c.x2 || row > c.y2) {
                                        // Leaves the test at the first wrong cell instead of
                                        // reporting each of them.
                                        ASSERT_EQ(at(column, row),
                                                  background_at(column, row));
                                }
        }
}

TEST_F(Window, ShadowKinds)
{
        const struct
        {
                int kind;
                // Grey recolours the cell and keeps its character, so the 0 in its `cell` is not
                // compared; black and dark replace the character with 0xDB.
                bool keeps_character;
                Cell cell;
        } cases[] = {
            {SHADOW_GREY,  true,  {0, 0x07}   },
            {SHADOW_BLACK, false, {0xDB, 0x00}},
            {SHADOW_DARK,  false, {0xDB, 0x08}},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.kind);
                paint_background(screen);
                TextWindow w;
                win_create(w, screen, 20, 10, 60, 15, 4, 15, FRAME_SINGLE,
                           c.kind);
                win_show(w);
                // One cell from the first column of the right shadow, one from its second column
                // in the last row, and one from the bottom shadow.
                for (const auto& [column, row] : {
                         std::pair{61, 12},
                         {62, 15},
                         {40, 16}
                }) {
                        const std::uint8_t ch =
                            c.keeps_character ? background_at(column, row).ch
                                              : c.cell.ch;
                        EXPECT_EQ(at(column, row), (Cell{ch, c.cell.attr}));
                }
        }
}

TEST_F(Window, FramePieces)
{
        const struct
        {
                int frame;
                // Frame numbers 0 and 7 are stored as -1 and drawn as blanks in the window's
                // colours, so the border still takes up its cells.
                std::int16_t stored;
                std::uint8_t tl, h, tr, v, bl, br;
        } cases[] = {
            {FRAME_SINGLE, 1,  0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9},
            {FRAME_DOUBLE, 2,  0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC},
            {0,            -1, ' ',  ' ',  ' ',  ' ',  ' ',  ' ' },
            {7,            -1, ' ',  ' ',  ' ',  ' ',  ' ',  ' ' },
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.frame);
                // The case before left its window on the screen.
                paint_background(screen);
                TextWindow w;
                win_create(w, screen, 10, 5, 14, 8, 1, 14, c.frame,
                           SHADOW_NONE);
                EXPECT_EQ(w.frame, c.stored);
                win_show(w);
                const std::uint8_t a      = 0x1E;
                const Cell expected[4][5] = {
                    {{c.tl, a}, {c.h, a}, {c.h, a}, {c.h, a}, {c.tr, a}},
                    {{c.v, a},  {' ', a}, {' ', a}, {' ', a}, {c.v, a} },
                    {{c.v, a},  {' ', a}, {' ', a}, {' ', a}, {c.v, a} },
                    {{c.bl, a}, {c.h, a}, {c.h, a}, {c.h, a}, {c.br, a}},
                };
                for (int row = 0; row < 4; ++row)
                        for (int column = 0; column < 5; ++column)
                                EXPECT_EQ(at(10 + column, 5 + row),
                                          expected[row][column])
                                    << column << "," << row;
        }
}

// With x2 = x1 + 1 there is no column between the corners, so no horizontal piece and no text
// area; the middle row has just the two verticals. Column 12 must keep the pattern.
TEST_F(Window, TwoColumnsWideHasOnlyCorners)
{
        TextWindow w;
        win_create(w, screen, 10, 5, 11, 7, 0, 7, FRAME_DOUBLE, SHADOW_NONE);
        win_show(w);
        EXPECT_EQ(at(10, 5), (Cell{0xC9, 0x07}));
        EXPECT_EQ(at(11, 5), (Cell{0xBB, 0x07}));
        EXPECT_EQ(at(10, 6), (Cell{0xBA, 0x07}));
        EXPECT_EQ(at(11, 6), (Cell{0xBA, 0x07}));
        EXPECT_EQ(at(10, 7), (Cell{0xC8, 0x07}));
        EXPECT_EQ(at(11, 7), (Cell{0xBC, 0x07}));
        EXPECT_EQ(at(12, 5), background_at(12, 5));
}

TEST_F(Window, FrameColoursOnAMonochromeMode)
{
        const struct
        {
                int mode, background, foreground;
                // Modes 0, 2 and 7 give a monochrome window here, 3 and 64 a colour one. On
                // monochrome, backgrounds 5, 6 and 7 become light grey and 0, 1 and 4 black, so
                // 6/12 gives 0x7F. In colour, 12/3 keeps 12 & 7 = 4 as its background, so 0x43.
                std::uint8_t attr;
                std::int16_t mono;
        } cases[] = {
            {7,  1,  15, 0x0F, 1},
            {7,  7,  0,  0x70, 1},
            {7,  7,  9,  0x7F, 1},
            {7,  0,  2,  0x0F, 1}, // dark on black turns white here
            {7,  4,  14, 0x0F, 1},
            {0,  5,  3,  0x70, 1},
            {2,  6,  12, 0x7F, 1},
            {3,  1,  15, 0x1F, 2},
            {3,  4,  14, 0x4E, 2},
            {64, 12, 3,  0x43, 2}, // the blink bit is never set
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(testing::Message()
                             << "mode " << c.mode << " " << c.background << "/"
                             << c.foreground);
                // Has to come before win_create, which chooses the colours by the mode.
                screen.mode = c.mode;
                TextWindow w;
                win_create(w, screen, 10, 5, 20, 8, c.background, c.foreground,
                           FRAME_SINGLE, SHADOW_NONE);
                EXPECT_EQ(w.mono, c.mono);
                win_show(w);
                EXPECT_EQ(at(10, 5).attr, c.attr);
                EXPECT_EQ(at(15, 6), (Cell{' ', c.attr}));
                // Takes the window off again, since this loop does not repaint the pattern.
                win_destroy(w);
        }
}

TEST_F(Window, FailedCreationIsNeverDrawn)
{
        const struct
        {
                // Each case breaks one bound: a column or row of 0, column 81, row 26, or a second
                // corner left of or above the first.
                int x1, y1, x2, y2;
        } cases[] = {
            {0,  5,  20, 10},
            {5,  0,  20, 10},
            {5,  5,  81, 10},
            {5,  5,  20, 26},
            {20, 5,  10, 10},
            {5,  10, 20, 5 },
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " "
                                                << c.x2 << "," << c.y2);
                TextWindow w;
                EXPECT_EQ(win_create(w, screen, c.x1, c.y1, c.x2, c.y2, 4, 15,
                                     FRAME_SINGLE, SHADOW_DARK),
                          1);
                // 0 marks a window that was not made, against 1 for monochrome and 2 for colour.
                // The calls below must do nothing on such a window: no drawing, no restoring, and
                // `shown` stays 0.
                EXPECT_EQ(w.mono, 0);
                win_print(w, ALIGN_CENTRE, 1, 4, 15, "Hello");
                win_show(w);
                win_print(w, 1, 2, 4, 15, "Hello");
                win_hide(w);
                win_destroy(w);
                EXPECT_TRUE(screen_is_background(screen));
                EXPECT_EQ(w.shown, 0);
        }
}

TEST_F(Window, ShowingAgainKeepsWhatLiesUnderneath)
{
        TextWindow w;
        win_create(w, screen, 20, 10, 60, 15, 1, 15, FRAME_SINGLE, SHADOW_DARK);
        win_show(w);
        win_print(w, ALIGN_LEFT, 2, 1, 14, "changed");
        // A second show must not save the screen again. It would take the window itself for what
        // lies underneath, and win_hide would then put that back instead of the pattern.
        win_show(w);
        EXPECT_EQ(w.shown, 1);
        win_hide(w);
        EXPECT_EQ(w.shown, 0);
        EXPECT_TRUE(screen_is_background(screen));
}

TEST_F(Window, ShowingSavesTheScreenOfThatMoment)
{
        TextWindow w;
        win_create(w, screen, 20, 10, 60, 15, 1, 15, FRAME_SINGLE, SHADOW_NONE);
        // Changed between creating and showing, so hiding has to bring back this mark and not the
        // cell that stood there at win_create.
        screen.screen.at(30, 12) = {'#', 0x4E};
        win_show(w);
        EXPECT_EQ(at(30, 12), (Cell{' ', 0x1F}));
        win_hide(w);
        EXPECT_EQ(at(30, 12), (Cell{'#', 0x4E}));
}

TEST_F(Window, DestroyingPutsTheScreenBackOnceAndFreesTheBuffers)
{
        TextWindow w;
        win_create(w, screen, 20, 10, 60, 15, 1, 15, FRAME_SINGLE, SHADOW_DARK);
        win_show(w);
        win_destroy(w);
        EXPECT_TRUE(screen_is_background(screen));
        EXPECT_EQ(w.shown, 0);
        EXPECT_EQ(w.image, nullptr);
        EXPECT_EQ(w.saved, nullptr);

        // What is drawn later stays, however often the window is destroyed.
        screen.screen.at(30, 12) = {'#', 0x4E};
        // With the buffers gone, destroying again restores nothing, and showing or printing draws
        // nothing. A second restore would wipe the mark at 30,12, and the printed text would have
        // started at 21,12.
        win_destroy(w);
        win_show(w);
        win_print(w, ALIGN_LEFT, 2, 1, 14, "gone");
        EXPECT_EQ(at(30, 12), (Cell{'#', 0x4E}));
        EXPECT_EQ(at(21, 12), background_at(21, 12));
}

TEST_F(Window, DestroyingAHiddenWindowLeavesTheScreen)
{
        TextWindow w;
        win_create(w, screen, 20, 10, 60, 15, 1, 15, FRAME_SINGLE, SHADOW_DARK);
        win_show(w);
        win_hide(w);
        screen.screen.at(30, 12) = {'#', 0x4E};
        // win_hide already put the screen back, so destroying must not do it again and wipe the
        // mark made since.
        win_destroy(w);
        EXPECT_EQ(at(30, 12), (Cell{'#', 0x4E}));
}

} // namespace
