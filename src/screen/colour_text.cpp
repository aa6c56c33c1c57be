/*
 * Prints one line of text into a window's cell image, with colour codes of two slashes and a
 * letter either obeyed or drawn as they stand. The public print functions all end in print_line,
 * which finds the starting column, clips the text to the window and changes the image, then copies
 * the row to the screen if the window is shown. A line printed while the window is hidden appears
 * with the next win_show. On a monochrome screen win_mono_colours replaces the colours before they
 * reach a cell.
 */
#include "screen/formatted_text.h"
#include "screen/window.h"

#include "platform/console/console.h"
#include "screen/colours.h"

#include <cstring>

namespace {

// The foreground of a colour letter after two slashes, or -1.
int colour_of_letter(char letter)
{
        // The place in this string is the colour number: k is 0 (black), n is 6 (brown), Y is 14
        // (yellow). The order must match the constants in namespace colour.
        static constexpr char letters[] = "kbgcrmnwKBGCRMYW";
        // strchr also finds the terminating null, so without this test two slashes at the end of a
        // text would count as colour 16.
        if (letter == '\0')
                return -1;
        const char* found = std::strchr(letters, letter);
        return found != nullptr ? static_cast<int>(found - letters) : -1;
}

bool is_colour_code(const char* at)
{
        // The tests run left to right, so at[2] is read only after two slashes and is at worst the
        // terminator.
        return at[0] == '/' && at[1] == '/' && colour_of_letter(at[2]) >= 0;
}

// LF, CR, BEL and BS move nothing in a window line and take no cell.
bool takes_no_cell(char c)
{
        return c == '\n' || c == '\r' || c == '\a' || c == '\b';
}

// L of the alignment: counted from the second character, since the first is
// never counted; codes count nothing; the count stops at the text width.
int counted_length(const char* text, bool coded, int text_width)
{
        // An empty text must leave here, as the loop starts one past the first character. "Hello"
        // gives 4.
        if (text[0] == '\0')
                return 0;
        int length = 0;
        for (const char* at = text + 1; *at != '\0' && length < text_width;) {
                if (takes_no_cell(*at)) {
                        ++at;
                } else if (coded && is_colour_code(at)) {
                        at += 3;
                } else {
                        ++length;
                        ++at;
                }
        }
        return length;
}

std::uint8_t cell_attribute(std::uint8_t old, int background, int foreground)
{
        const int back = (background & 7) * 16;
        // A colour of -1 keeps that half of the old attribute: foreground 14 over an old 0x1F
        // gives 0x1E, still on blue.
        if (background != -1 && foreground != -1)
                return colour::attribute(background, foreground);
        if (background != -1)
                return static_cast<std::uint8_t>((old & 0x0F) + back);
        if (foreground != -1)
                return static_cast<std::uint8_t>((old & 0xF0) +
                                                 (foreground & 0x0F));
        return old;
}

void print_line(TextWindow& w, int align, int row, int background,
                int foreground, const char* text, bool coded)
{
        // There is no image before win_create, after it failed or after win_destroy; printing then
        // does nothing.
        if (!w.image)
                return;
        win_mono_colours(w, &background, &foreground);
        const int x1 = w.left;
        const int y1 = w.top;
        const int x2 = win_frame_right(w);
        // Rows count from 0, the window's top row, so the frame rows can be printed on too.
        if (row < 0 || row > win_frame_bottom(w) - y1)
                return;
        if (text == nullptr)
                text = "";

        // The columns strictly between x1 and x2: with 10 and 20 there are 9.
        const int text_width = x2 - x1 - 1;                             // T
        const int length     = counted_length(text, coded, text_width); // L
        int start            = 1; // text column of the first cell
        bool on_frame        = false;
        switch (align) {
        case ALIGN_PAD:
        case ALIGN_LEFT:
                break;
        case ALIGN_CENTRE: {
                // Both the width and the length leave out one character. "Hello" in 9 columns: 8 /
                // 2 - 4 / 2 = 2, so it starts in column 3 and leaves two free on each side. A text
                // too long starts in column 1.
                const int offset = (text_width - 1) / 2 - length / 2;
                start            = 1 + (offset > 0 ? offset : 0);
                break;
        }
        case ALIGN_RIGHT: {
                // "Hello" in 9 columns: 9 - 1 - 4 = 4, so it fills columns 5 to 9.
                const int offset = text_width - 1 - length;
                start            = 1 + (offset > 0 ? offset : 0);
                break;
        }
        default:
                // Compared with the covered right column, as the original did.
                if (align >= w.right)
                        return;
                // Here align is a column offset: 0 starts on the frame column itself, 3 starts in
                // text column 4.
                if (align == 0)
                        on_frame = true;
                else if (align > 0)
                        start = 1 + align;
                break;
        }

        // A row of the image includes the shadow columns, so the step from row to row comes from
        // w.right and not from the frame's right column.
        const int cells_per_row = w.right - w.left + 1;
        platform::Cell* line    = w.image.get() + row * cells_per_row;
        // Text column p lies on screen column x1 + p, one further left when
        // the line starts on the frame column.
        const int first_cell = on_frame ? 0 : 1;
        int p                = on_frame ? 1 : start;
        auto put             = [&](char c) {
                platform::Cell& cell = line[p - 1 + first_cell];
                cell                 = {static_cast<std::uint8_t>(c),
                                        cell_attribute(cell.attr, background, foreground)};
                ++p;
        };
        for (const char* at = text; *at != '\0' && p <= text_width;) {
                if (takes_no_cell(*at)) {
                        ++at;
                } else if (coded && is_colour_code(at)) {
                        // The new foreground holds for the rest of the line or until the next
                        // code; the background stays. "ab//Rcd" fills four cells, the last two in
                        // light red on a colour screen.
                        foreground = colour_of_letter(at[2]);
                        win_mono_colours(w, &background, &foreground);
                        at += 3;
                } else if (coded && at[0] == '/' && at[1] == '/') {
                        // Two slashes without a colour letter are text. The first is drawn before
                        // the colours pass through win_mono_colours again, so on a monochrome
                        // window a dark grey on black turns white from the second slash on.
                        put(*at);
                        win_mono_colours(w, &background, &foreground);
                        ++at;
                } else {
                        put(*at++);
                }
        }
        // Blanks the rest of the text width, so that a shorter text wipes a longer one: "Hello" in
        // 9 columns gets 8 - 4 = 4 blanks.
        if (align == ALIGN_PAD)
                for (int blanks = text_width - 1 - length;
                     blanks > 0 && p <= text_width; --blanks)
                        put(' ');

        // The source pointer moves by the same number of columns as the screen position, or the
        // row would appear shifted.
        if (w.shown == 1) {
                const int from = on_frame ? x1 : x1 + 1;
                w.screen->write_rect(from, y1 + row, w.right - 1, y1 + row,
                                     line + (from - w.left));
        }
}

} // namespace

void win_mono_colours(const TextWindow& w, int* background, int* foreground)
{
        // win_create sets mono to 1 for a monochrome screen mode and to 2 otherwise.
        if (w.mono != 1 || !w.image)
                return;
        // A null pointer means the caller does not want that colour; the window's first cell then
        // stands in, because the foreground depends on the background.
        const std::uint8_t first = w.image[0].attr;
        int back = background != nullptr ? *background : (first >> 4) & 7;
        int fore = foreground != nullptr ? *foreground : first & 0x0F;
        // Unlike the frame colours, a dark foreground on black stays dark
        // grey, and only a second pass turns it white.
        back = back > colour::red ? colour::light_grey : colour::black;
        // Yellow on blue becomes white on black; blue on light grey becomes black on light grey.
        if (fore < colour::dark_grey)
                fore = back == colour::light_grey ? colour::black
                                                  : colour::dark_grey;
        else
                fore = colour::white;
        if (background != nullptr)
                *background = back;
        if (foreground != nullptr)
                *foreground = fore;
}

void win_print(TextWindow& w, int align, int row, int background,
               int foreground, const char* text)
{
        print_line(w, align, row, background, foreground, text, true);
}

// Codes go by the same test as in print_line, so "//RStop//z" gives "Stop//z". The text must not
// be null.
std::string without_colour_codes(const char* text)
{
        std::string shown;
        for (const char* at = text; *at != '\0';) {
                if (is_colour_code(at)) {
                        at += 3;
                } else {
                        shown += *at;
                        ++at;
                }
        }
        return shown;
}

// For text such as a file name, in which two slashes and a letter must appear as written.
void win_print_plain(TextWindow& w, int align, int row, int background,
                     int foreground, const char* text)
{
        print_line(w, align, row, background, foreground, text, false);
}

// Codes are looked for after formatting, so those inside an argument take effect too;
// win_printf_plain draws them as text.
void win_printf(TextWindow& w, int align, int row, int background,
                int foreground, const char* format, ...)
{
        va_list args;
        va_start(args, format);
        const std::string text = format_text_v(format, args);
        va_end(args);
        win_print(w, align, row, background, foreground, text.c_str());
}

void win_printf_plain(TextWindow& w, int align, int row, int background,
                      int foreground, const char* format, ...)
{
        va_list args;
        va_start(args, format);
        const std::string text = format_text_v(format, args);
        va_end(args);
        win_print_plain(w, align, row, background, foreground, text.c_str());
}
