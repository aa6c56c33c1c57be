/*
 * Turns a stream of bytes into changes of a text screen, one byte at a time. Each byte is routed
 * by the current state: plain text, just after an Esc, or inside a sequence whose parameters are
 * collected until a final byte runs it. The cursor belongs to the screen, which others can change
 * too, so it is clamped before use; colours, saved position and bell count are kept here. Cells
 * get the attribute that the SGR state folds to at the moment they are written.
 */
#include "platform/console/ansi_sys.h"

#include <algorithm>

namespace platform {
namespace {

constexpr unsigned char bel = 0x07;
constexpr unsigned char bs  = 0x08;
constexpr unsigned char tab = 0x09;
constexpr unsigned char lf  = 0x0A;
constexpr unsigned char cr  = 0x0D;
constexpr unsigned char esc = 0x1B;

// SGR colours count red, green, blue as bits 0, 1, 2; the PC counts blue,
// green, red.
constexpr std::uint8_t pc_colour(int sgr_colour)
{
        // Swaps bits 0 and 2 and keeps bit 1: SGR 1, red, becomes 4, and SGR 3 becomes 6.
        constexpr std::uint8_t table[8] = {0, 4, 2, 6, 1, 5, 3, 7};
        return table[sgr_colour & 7];
}

// Capping after every digit keeps the sum small: 9999 * 10 + 9 is 99999, so a long run of digits
// cannot overflow the int.
constexpr int largest_param = 9999;

} // namespace

std::string dos_text_mode(std::string_view bytes)
{
        std::string out;
        out.reserve(bytes.size() + bytes.size() / 16);
        for (char c : bytes) {
                // A CR already there is not looked for: CR LF goes out as CR CR LF.
                if (c == '\n')
                        out += '\r';
                out += c;
        }
        return out;
}

void AnsiSys::write(std::string_view bytes)
{
        for (char c : bytes)
                put(static_cast<unsigned char>(c));
}

std::uint8_t AnsiSys::attribute() const
{
        // The order matters. Reverse swaps first, so bright raises the colour that came from the
        // background: 7 on 0, reversed and bright, gives 8 on 7, or 78h. Concealed skips bright,
        // as a raised foreground would show against its background.
        std::uint8_t fore = foreground_;
        std::uint8_t back = background_;
        if (reverse_)
                std::swap(fore, back);
        if (concealed_)
                fore = back;
        else if (bright_)
                fore = static_cast<std::uint8_t>(fore | 0x08);
        return static_cast<std::uint8_t>(fore | back << 4 |
                                         (blink_ ? 0x80 : 0));
}

int AnsiSys::take_bells()
{
        const int bells = bells_;
        bells_          = 0;
        return bells;
}

void AnsiSys::put(unsigned char byte)
{
        switch (state_) {
        case State::text:
                put_text(byte);
                break;
        case State::escape:
                if (byte == '[') {
                        state_       = State::csi;
                        // Old values must go, since an omitted parameter has to read as 0.
                        params_      = {};
                        param_count_ = 0;
                        ignored_     = false;
                        in_quotes_   = false;
                        break;
                }
                // Not a sequence after all: the Esc shows as its glyph.
                state_ = State::text;
                glyph(esc);
                // The state must be text before this call, because the byte may be another Esc,
                // which sets it to escape again.
                put_text(byte);
                break;
        case State::csi:
                put_csi(byte);
                break;
        }
}

void AnsiSys::put_text(unsigned char byte)
{
        clamp_cursor();
        switch (byte) {
        case esc:
                state_ = State::escape;
                break;
        case cr:
                screen_.cursor_column = 1;
                break;
        case lf:
                line_feed();
                break;
        case bs:
                if (screen_.cursor_column > 1)
                        --screen_.cursor_column;
                break;
        case bel:
                ++bells_;
                break;
        // The test comes after the first blank, so a tab on a stop still moves: column 1 goes to
        // 9, and 9 to 17. Near the right edge glyph() wraps to column 1, which also ends the loop.
        case tab:
                // DOS expands a tab into blanks up to the next multiple of 8.
                do
                        glyph(' ');
                while ((screen_.cursor_column - 1) % 8 != 0);
                break;
        default:
                glyph(byte);
        }
}

void AnsiSys::put_csi(unsigned char byte)
{
        if (in_quotes_) {
                // A key reassignment string: nothing in it ends the sequence.
                if (byte == '"')
                        in_quotes_ = false;
                return;
        }
        if (byte >= '0' && byte <= '9') {
                if (param_count_ == 0)
                        param_count_ = 1;
                // Digits of a seventeenth or later parameter are dropped, which keeps the index
                // inside the array; the count itself may run past it.
                if (param_count_ <= max_params) {
                        int& value =
                            params_[static_cast<std::size_t>(param_count_ - 1)];
                        value =
                            std::min(value * 10 + (byte - '0'), largest_param);
                }
        } else if (byte == ';') {
                // An omitted parameter still takes its slot: in ";5" the count goes from 0 to 2,
                // so the first stays 0 and 5 lands in the second.
                param_count_ = std::max(param_count_, 1) + 1;
        } else if (byte == '"') {
                in_quotes_ = true;
                // The sequence is still read to its final byte, but that byte then runs nothing.
                ignored_   = true;
        } else if (byte >= 0x20 && byte <= 0x3F) {
                ignored_ = true; // = ? < > and intermediates
        } else if (byte >= 0x40 && byte <= 0x7E) {
                state_ = State::text;
                if (!ignored_)
                        run_sequence(byte);
        } else {
                // A control byte breaks the sequence off and is obeyed.
                state_ = State::text;
                // Bytes from 7Fh up come here as well and show as glyphs. An Esc starts a new
                // sequence, so the state is set before the call.
                put_text(byte);
        }
}

int AnsiSys::param(int index, int fallback) const
{
        // The count can exceed the slots stored, hence the min. A 0 reads as the fallback, so a
        // cursor move of 0 goes one step, like one without a number.
        if (index >= std::min(param_count_, max_params))
                return fallback;
        const int value = params_[static_cast<std::size_t>(index)];
        return value == 0 ? fallback : value;
}

void AnsiSys::run_sequence(unsigned char final_byte)
{
        clamp_cursor();
        // References into the screen: assigning to them moves the cursor itself.
        int& column = screen_.cursor_column;
        int& row    = screen_.cursor_row;
        switch (final_byte) {
        case 'H':
        case 'f':
                row    = std::min(param(0, 1), screen_height);
                column = std::min(param(1, 1), screen_width);
                break;
        case 'A':
                row = std::max(row - param(0, 1), 1);
                break;
        case 'B':
                row = std::min(row + param(0, 1), screen_height);
                break;
        case 'C':
                column = std::min(column + param(0, 1), screen_width);
                break;
        case 'D':
                column = std::max(column - param(0, 1), 1);
                break;
        case 's':
                saved_column_ = column;
                saved_row_    = row;
                break;
        case 'u':
                column = saved_column_;
                row    = saved_row_;
                break;
        case 'J':
                // Without a number this reads 0, and nothing but 2 clears.
                if (param(0, 0) == 2)
                        clear_screen(screen_, attribute());
                break;
        case 'K':
                // From the cursor through the last column, which leaves the cursor where it is.
                for (int c = column; c <= screen_width; ++c)
                        screen_.at(c, row) = Cell{' ', attribute()};
                break;
        case 'm':
                select_graphic_rendition();
                break;
        default:
                break;
        }
}

void AnsiSys::select_graphic_rendition()
{
        // With no parameter the first slot is still used; it holds 0, so a bare 'm' resets
        // everything. Values apply from left to right: "0;1;33" resets, sets bright, then
        // foreground 6, giving attribute 0Eh.
        const int count = std::clamp(param_count_, 1, max_params);
        for (int i = 0; i < count; ++i) {
                const int value = params_[static_cast<std::size_t>(i)];
                if (value == 0) {
                        foreground_ = 7;
                        background_ = 0;
                        bright_ = blink_ = reverse_ = concealed_ = false;
                } else if (value == 1) {
                        bright_ = true;
                } else if (value == 5) {
                        blink_ = true;
                } else if (value == 7) {
                        reverse_ = true;
                } else if (value == 8) {
                        concealed_ = true;
                } else if (value >= 30 && value <= 37) {
                        foreground_ = pc_colour(value - 30);
                } else if (value >= 40 && value <= 47) {
                        background_ = pc_colour(value - 40);
                }
        }
}

void AnsiSys::glyph(std::uint8_t ch)
{
        screen_.at(screen_.cursor_column, screen_.cursor_row) =
            Cell{ch, attribute()};
        // The wrap happens as soon as column 80 is filled, not at the next byte, so a glyph at
        // column 80 of row 25 scrolls the screen at once.
        if (++screen_.cursor_column > screen_width) {
                screen_.cursor_column = 1;
                line_feed();
        }
}

void AnsiSys::line_feed()
{
        // The column is left alone, so a bare LF goes straight down; the CR that dos_text_mode()
        // adds is what returns to column 1. On the last row the cells move up instead and the
        // cursor stays.
        if (screen_.cursor_row < screen_height) {
                ++screen_.cursor_row;
                return;
        }
        // The new bottom row takes the current attribute, as under ANSI.SYS.
        std::copy(screen_.cells.begin() + screen_width, screen_.cells.end(),
                  screen_.cells.begin());
        std::fill(screen_.cells.end() - screen_width, screen_.cells.end(),
                  Cell{' ', attribute()});
}

void AnsiSys::clamp_cursor()
{
        screen_.cursor_column =
            std::clamp(screen_.cursor_column, 1, screen_width);
        screen_.cursor_row = std::clamp(screen_.cursor_row, 1, screen_height);
}

} // namespace platform
