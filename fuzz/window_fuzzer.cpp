// The window kit with any text in any window: the input's first bytes
// choose the screen mode, the corners (also off the screen), colours, frame,
// shadow, and for each line the operation, alignment and row; the rest is
// the text. A window draws only inside its own rectangle, and hiding it
// gives back exactly the screen it covered.
#include "fakes/fake_screen.h"
#include "fuzz_check.h"
#include "screen/window.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

constexpr int aligns[] = {ALIGN_PAD, ALIGN_LEFT, ALIGN_CENTRE, ALIGN_RIGHT};

// Every cell distinct enough that a stray write shows.
void fill_pattern(platform::TextScreen& screen)
{
        // The first value repeats after 256 cells and the second changes every third cell, so a
        // pair comes back only after 768 cells. Cells 0 and 256 both have 1 first, but 0 and 85
        // second.
        for (std::size_t i = 0; i < screen.cells.size(); ++i)
                screen.cells[i] = {static_cast<std::uint8_t>(i * 7 + 1),
                                   static_cast<std::uint8_t>(i / 3)};
}

// Rows and columns count from 1 and the window's edges belong to it. Cells inside are not
// compared, so this says nothing about what the window drew there.
bool outside_unchanged(const platform::TextScreen& now,
                       const platform::TextScreen& before, const TextWindow& w)
{
        for (int row = 1; row <= platform::screen_height; ++row)
                for (int column = 1; column <= platform::screen_width;
                     ++column) {
                        const bool inside = column >= w.left &&
                                            column <= w.right && row >= w.top &&
                                            row <= w.bottom;
                        if (!inside &&
                            !(now.at(column, row) == before.at(column, row)))
                                return false;
                }
        return true;
}

// About half the picks are named alignments; the others are plain numbers, among them negative
// ones and ones that match no name.
int choose_align(FuzzedDataProvider& in)
{
        if (in.ConsumeBool())
                return in.PickValueInArray(aligns);
        return in.ConsumeIntegralInRange(-3, 90);
}

// All arguments are drawn before the switch, so the input is used up in the same way whichever
// operation is chosen.
void print_line(FuzzedDataProvider& in, TextWindow& w)
{
        const int op           = in.ConsumeIntegralInRange(0, 3);
        const int align        = choose_align(in);
        const int row          = in.ConsumeIntegralInRange(-2, 27);
        const int background   = in.ConsumeIntegralInRange(-2, 17);
        const int foreground   = in.ConsumeIntegralInRange(-2, 17);
        const std::string text = in.ConsumeRandomLengthString(200);
        switch (op) {
        case 0:
                win_print(w, align, row, background, foreground, text.c_str());
                break;
        case 1:
                win_print_plain(w, align, row, background, foreground,
                                text.c_str());
                break;
        case 2:
                // The text is an argument and not the format, so a '%' in it is printed as it
                // stands. As in the other cases, c_str() ends it at its first zero byte.
                win_printf(w, align, row, background, foreground, "%s",
                           text.c_str());
                break;
        default:
                // The row follows the text, so "AB" on row 5 becomes "AB:5".
                win_printf_plain(w, align, row, background, foreground, "%s:%d",
                                 text.c_str(), row);
                break;
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size)
{
        FuzzedDataProvider in(data, size);
        fakes::FakeScreen screen;
        screen.mode = in.ConsumeBool() ? 7 : 3;
        fill_pattern(screen.screen);
        // A full copy, taken once the pattern is in place; every later check compares with it.
        const platform::TextScreen before = screen.screen;

        // The corners are drawn independently, so the second may lie left of or above the first.
        const int x1          = in.ConsumeIntegralInRange(-1, 82);
        const int y1          = in.ConsumeIntegralInRange(-1, 27);
        const int x2          = in.ConsumeIntegralInRange(-1, 82);
        const int y2          = in.ConsumeIntegralInRange(-1, 27);
        const int background  = in.ConsumeIntegralInRange(-1, 16);
        const int foreground  = in.ConsumeIntegralInRange(-1, 16);
        const int frame       = in.ConsumeIntegralInRange(-2, 3);
        const int shadow      = in.ConsumeIntegralInRange(-1, 4);
        const bool show_first = in.ConsumeBool();

        TextWindow w;
        const int result = win_create(w, screen, x1, y1, x2, y2, background,
                                      foreground, frame, shadow);
        // Creating a window must draw nothing, whether it succeeds or not.
        FUZZ_CHECK(screen.screen.cells == before.cells);
        // A refused window holds neither an image nor saved cells, and printing to it or showing
        // it must leave the screen as it was.
        if (result != 0) {
                FUZZ_CHECK(!w.image && !w.saved);
                win_print(w, ALIGN_LEFT, 1, 1, 1, "no window");
                win_show(w);
                FUZZ_CHECK(screen.screen.cells == before.cells);
                return 0;
        }
        // The corners checked are those stored in the window, not the ones asked for.
        FUZZ_CHECK(platform::rect_on_screen(w.left, w.top, w.right, w.bottom));

        // When this is skipped, the lines are printed to a window not yet shown, and the later
        // win_show is its first.
        if (show_first)
                win_show(w);
        const int lines = in.ConsumeIntegralInRange(1, 4);
        // Once the input is used up the provider returns the lowest value of a range, so a short
        // input gives a count of 1 and the second condition stops the loop before any line.
        for (int i = 0; i < lines && in.remaining_bytes() > 0; ++i) {
                print_line(in, w);
                FUZZ_CHECK(outside_unchanged(screen.screen, before, w));
        }
        // After show_first this is a second show. It must not save the window's own cells as the
        // covered ones, or win_hide would put those back and the check after it would fail.
        win_show(w);
        FUZZ_CHECK(outside_unchanged(screen.screen, before, w));
        win_hide(w);
        FUZZ_CHECK(screen.screen.cells == before.cells);
        // The window is already hidden here, so destroying it must not change the screen again.
        win_destroy(w);
        FUZZ_CHECK(screen.screen.cells == before.cells);
        return 0;
}
