/*
 * Turns a text screen into the escape sequences and glyphs that bring a terminal up to date,
 * appended to a string that the caller writes out. A render first moves the view to follow the
 * cursor, then compares the cells in view with the last screen drawn, and ends by placing the
 * cursor. The renderer keeps its own record of the terminal's cursor, colours and cells, so the
 * bytes must reach the terminal whole and in order. When something else may have changed the
 * terminal, invalidate() drops that record and the next render starts from a cleared screen.
 */
#include "platform/console/terminal_renderer.h"

#include "platform/console/cp437.h"
#include "platform/process/environment.h"

#include <algorithm>
#include <cctype>

namespace platform {
namespace {

// The PC counts colours blue, green, red; ANSI counts red, green, blue.
constexpr int ansi_index[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Rgb
{
        int red, green, blue;
};

// Indexed by the PC colour number: bit 0 is blue, bit 1 green, bit 2 red and bit 3 bright. Entry 6
// has its green halved, which makes it brown and not dark yellow.
constexpr Rgb vga_palette[16] = {
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
};

void add_param(std::string& params, const std::string& value)
{
        // No separator before the first parameter: an empty SGR parameter counts as 0, which would
        // reset every attribute.
        if (!params.empty())
                params += ';';
        params += value;
}

// The selector is 38 for the foreground or 48 for the background; rgb_param(38, 6) gives
// "38;2;170;85;0".
std::string rgb_param(int selector, int colour)
{
        const Rgb& rgb = vga_palette[colour];
        return std::to_string(selector) + ";2;" + std::to_string(rgb.red) +
               ';' + std::to_string(rgb.green) + ';' + std::to_string(rgb.blue);
}

std::string lower(std::string text)
{
        for (char& c : text)
                c = static_cast<char>(
                    std::tolower(static_cast<unsigned char>(c)));
        return text;
}

bool starts_with(const std::string& text, const char* prefix)
{
        return text.rfind(prefix, 0) == 0;
}

bool ends_with(const std::string& text, const std::string& suffix)
{
        // The size is tested first, since the subtraction below would wrap around for a text
        // shorter than the suffix.
        return text.size() >= suffix.size() &&
               text.compare(text.size() - suffix.size(), suffix.size(),
                            suffix) == 0;
}

// The first of `shown` lines (of `size`) in view: the view moves only as
// far as it must to hold the cursor.
int view_start(int start, int cursor, int shown, int size)
{
        // With 40 of 80 columns shown from column 1, a cursor at 50 moves the start to 50 - 40 + 1
        // = 11, so columns 11 to 50 are in view.
        cursor = std::clamp(cursor, 1, size);
        if (cursor < start)
                start = cursor;
        else if (cursor >= start + shown)
                start = cursor - shown + 1;
        // Pulls the view back when more lines are shown than before: a start of 11 becomes 1 once
        // all 80 fit. The bounds stay in order only while `shown` is no larger than `size`, which
        // visible_columns() and visible_rows() see to.
        return std::clamp(start, 1, size - shown + 1);
}

// TERM names of terminals that show no colour at all.
bool colourless(const std::optional<std::string>& term)
{
        if (!term || term->empty())
                return true;
        return *term == "dumb" || starts_with(*term, "vt") ||
               ends_with(*term, "-m") || ends_with(*term, "-mono");
}

// Glyphs some terminals draw two cells wide (emoji forms of the faces, suits
// and arrows): after one, the terminal cursor is placed again.
bool width_unsure(std::uint8_t ch)
{
        // Takes in the whole low range, not just the doubtful glyphs; a glyph wrongly included
        // costs no more than an extra cursor move.
        return ch >= 0x01 && ch <= 0x1F;
}

} // namespace

TerminalEnvironment read_terminal_environment()
{
        const auto no_color = get_env("NO_COLOR");
        return {get_env("TERM"),
                get_env("COLORTERM"),
                no_color && !no_color->empty(),
                get_env("LC_ALL"),
                get_env("LC_CTYPE"),
                get_env("LANG")};
}

TerminalTraits traits_for(const TerminalEnvironment& env)
{
        TerminalTraits traits;
        // The first of these that is set and not empty names the locale.
        std::string locale;
        // LC_ALL outranks LC_CTYPE, which outranks LANG: with LC_ALL=C and LANG=en_US.UTF-8 the
        // result is ASCII.
        for (const auto* value : {&env.lc_all, &env.lc_ctype, &env.lang})
                if (*value && !(*value)->empty()) {
                        locale = lower(**value);
                        break;
                }
        traits.utf8 = locale.find("utf-8") != std::string::npos ||
                      locale.find("utf8") != std::string::npos;

        const std::string colorterm = lower(env.colorterm.value_or(""));
        // The mono test comes first, so NO_COLOR or a colourless TERM wins even when COLORTERM
        // says truecolor.
        if (env.no_color || colourless(env.term))
                traits.colours = ColourDepth::mono;
        else if (colorterm == "truecolor" || colorterm == "24bit")
                traits.colours = ColourDepth::truecolor;
        else
                traits.colours = ColourDepth::ansi16;

        traits.cursor_style = !starts_with(env.term.value_or(""), "linux");
        return traits;
}

void TerminalRenderer::resize(int columns, int rows)
{
        // At least one cell stays visible even for a reported size of 0, which keeps the clamps in
        // view_start() and hand_over_bytes() valid.
        columns = std::max(columns, 1);
        rows    = std::max(rows, 1);
        if (columns == columns_ && rows == rows_)
                return;
        columns_ = columns;
        rows_    = rows;
        invalidate();
}

void TerminalRenderer::invalidate()
{
        // Only valid_ changes for the cells: shown_ keeps its old contents, which render() then
        // ignores, and drawn_ stays set so that stale() can report the loss. Position 0 matches no
        // real place, so the next move is sent as an absolute one.
        valid_       = false;
        pen_         = std::nullopt;
        term_column_ = 0;
        term_row_    = 0;
        cursor_on_   = std::nullopt;
        style_sent_  = false;
}

int TerminalRenderer::visible_columns() const
{
        return std::min(columns_, screen_width);
}

int TerminalRenderer::visible_rows() const
{
        return std::min(rows_, screen_height);
}

// In colour, bits 0-3 are the foreground, bits 4-6 the background and bit 7 blink: 9Eh is blinking
// yellow (14) on blue (1).
TerminalRenderer::Look TerminalRenderer::look_of(std::uint8_t attr) const
{
        Look look;
        look.blink = (attr & 0x80) != 0;
        if (traits_.colours != ColourDepth::mono) {
                look.foreground = attr & 0x0F;
                look.background = (attr >> 4) & 0x07;
                return look;
        }
        // The monochrome adapter: 00h is not shown, 70h is reverse video,
        // foreground 1 is underlined, bit 3 is high intensity.
        switch (attr & 0x77) {
        // The mask leaves out blink and intensity, so 08h, 80h and 88h are hidden as well as 00h.
        case 0x00:
                look.invisible = true;
                break;
        case 0x70:
                look.reverse = true;
                break;
        default:
                look.underline = (attr & 0x07) == 0x01;
                look.bold      = (attr & 0x08) != 0;
        }
        return look;
}

void TerminalRenderer::select_look(Look look, std::string& out)
{
        look.invisible = false; // a blank glyph, not an SGR state
        if (pen_ == look)
                return;
        // With the pen unknown, a leading 0 resets the terminal to the state of a default Look,
        // and the differences are then counted from there.
        const Look was = pen_.value_or(Look{});
        std::string params;
        if (!pen_)
                params = "0";
        const auto toggle = [&](bool now, bool before, const char* on,
                                const char* off) {
                if (now != before)
                        add_param(params, now ? on : off);
        };
        toggle(look.bold, was.bold, "1", "22");
        toggle(look.underline, was.underline, "4", "24");
        toggle(look.blink, was.blink, "5", "25");
        toggle(look.reverse, was.reverse, "7", "27");
        const bool truecolor = traits_.colours == ColourDepth::truecolor;
        // In mono both colours stay at -1, so no colour parameter is ever sent.
        if (look.foreground >= 0 && look.foreground != was.foreground) {
                // In 16 colours, PC blue (1) becomes 30 + 4 = 34 and bright red (12) becomes 90 +
                // 1 = 91.
                const int f = look.foreground;
                if (truecolor)
                        add_param(params, rgb_param(38, f));
                else
                        add_param(params, std::to_string(
                                              f < 8 ? 30 + ansi_index[f]
                                                    : 90 + ansi_index[f - 8]));
        }
        if (look.background >= 0 && look.background != was.background) {
                const int b = look.background;
                add_param(params, truecolor
                                      ? rgb_param(48, b)
                                      : std::to_string(40 + ansi_index[b]));
        }
        // The parameters cannot be empty here: an unknown pen gave "0", and a known one differs in
        // at least one field tested above. Going from 07h to 1Fh in 16 colours sends 97;44.
        out += "\x1b[" + params + 'm';
        pen_ = look;
}

void TerminalRenderer::move_to(int column, int row, std::string& out)
{
        // put_glyph() has already counted the cursor forward, so a run of neighbouring changed
        // cells needs no moves between them.
        if (term_row_ == row && term_column_ == column)
                return;
        // A forward step on the same row is shorter than a full address: from column 5 to 9 it is
        // ESC[4C. A count of 1, like column 1 below, is the default and is left out.
        if (term_row_ == row && term_column_ > 0 && term_column_ < column) {
                const int step = column - term_column_;
                out += "\x1b[";
                if (step > 1)
                        out += std::to_string(step);
                out += 'C';
        } else {
                out += "\x1b[" + std::to_string(row);
                if (column > 1)
                        out += ';' + std::to_string(column);
                out += 'H';
        }
        term_column_ = column;
        term_row_    = row;
}

void TerminalRenderer::put_glyph(const Cell& cell, const Look& look,
                                 std::string& out)
{
        // A hidden character is drawn as a space, so it still overwrites whatever glyph stood in
        // the cell.
        const std::uint8_t ch = look.invisible ? ' ' : cell.ch;
        if (traits_.utf8)
                append_utf8(out, cp437_to_unicode(ch));
        else
                out += cp437_to_ascii(ch);
        // At the terminal's last column the cursor waits to wrap: its place
        // is not known until it is set again.
        if (term_column_ >= columns_ || (traits_.utf8 && width_unsure(ch)))
                term_column_ = term_row_ = 0;
        else
                ++term_column_;
}

void TerminalRenderer::follow_cursor(const TextScreen& screen)
{
        int left        = view_left_;
        int top         = view_top_;
        const auto hold = [&](int column, int row) {
                left =
                    view_start(left, column, visible_columns(), screen_width);
                top = view_start(top, row, visible_rows(), screen_height);
        };
        // The far corner first: an area larger than the view shows its top
        // left part.
        if (const auto& area = screen.kept_in_view) {
                hold(area->right, area->bottom);
                hold(area->left, area->top);
        }
        // The cursor is held last, so it wins when the view cannot contain both it and the area. A
        // hidden cursor is still followed when no area is set.
        if (!screen.kept_in_view || screen.cursor_shape != cursor_hidden)
                hold(screen.cursor_column, screen.cursor_row);
        if (left == view_left_ && top == view_top_)
                return;
        view_left_ = left;
        view_top_  = top;
        // shown_ is indexed by screen position, not terminal position, so after the view moves it
        // no longer tells what stands where on the terminal.
        invalidate();
}

void TerminalRenderer::render(const TextScreen& screen, std::string& out)
{
        // Must come before valid_ is read, since a moved view calls for a full redraw in this same
        // render.
        follow_cursor(screen);
        const bool full = !valid_;
        if (full) {
                // Colours are reset before the erase, because many terminals clear with the
                // current background.
                out += "\x1b[0m\x1b[H\x1b[2J";
                pen_         = Look{};
                term_column_ = 1;
                term_row_    = 1;
        }
        for (int row = 1; row <= visible_rows(); ++row)
                for (int column = 1; column <= visible_columns(); ++column) {
                        const int screen_column = view_left_ + column - 1;
                        const int screen_row    = view_top_ + row - 1;
                        const Cell& cell = screen.at(screen_column, screen_row);
                        // Row by row over the whole screen, whatever the view: column 3 of row 2
                        // is 80 + 3 - 1 = 82.
                        const auto index = static_cast<std::size_t>(
                            (screen_row - 1) * screen_width + screen_column -
                            1);
                        if (!full && cell == shown_[index])
                                continue;
                        const Look look = look_of(cell.attr);
                        move_to(column, row, out);
                        select_look(look, out);
                        put_glyph(cell, look, out);
                }
        // Cells outside the view are recorded too, though they were not sent; this holds because a
        // moved view or a new size forces a full redraw.
        shown_ = screen.cells;
        valid_ = true;
        drawn_ = true;
        // Comes last, as drawing the glyphs has moved the terminal's cursor.
        place_cursor(screen, out);
}

void TerminalRenderer::place_cursor(const TextScreen& screen, std::string& out)
{
        const int column = screen.cursor_column - view_left_ + 1;
        const int row    = screen.cursor_row - view_top_ + 1;
        const bool shown = screen.cursor_shape != cursor_hidden &&
                           column >= 1 && column <= visible_columns() &&
                           row >= 1 && row <= visible_rows();
        if (!shown) {
                // An unknown state (nullopt) also differs from false, so the hiding sequence is
                // sent once after each invalidate().
                if (cursor_on_ != false)
                        out += "\x1b[?25l";
                cursor_on_ = false;
                return;
        }
        // Moves even when the cursor is already shown, since drawing or the program may have
        // changed its place.
        move_to(column, row, out);
        if (cursor_on_ == true)
                return;
        // The PC's cursor is a blinking underline.
        if (traits_.cursor_style && !style_sent_)
                out += "\x1b[3 q";
        style_sent_ = true;
        out += "\x1b[?25h";
        cursor_on_ = true;
}

// Does not touch the renderer's record, so a later render would need invalidate() first.
std::string TerminalRenderer::leave_bytes() const
{
        std::string out = "\x1b[0m";
        if (traits_.cursor_style)
                out += "\x1b[0 q";
        out += "\x1b[?25h";
        // On 30 rows the cursor goes straight to row 26; on 25 it goes to row 25 and the newline
        // scrolls the screen up by one.
        if (rows_ > screen_height)
                out += "\x1b[" + std::to_string(screen_height + 1) + 'H';
        else
                out += "\x1b[" + std::to_string(rows_) + "H\r\n";
        return out;
}

std::string TerminalRenderer::hand_over_bytes(const TextScreen& screen)
{
        std::string out = "\x1b[0m";
        if (traits_.cursor_style)
                out += "\x1b[0 q";
        out += "\x1b[?25h";
        // Uses the view of the last render, as the cursor is not followed here; a cursor outside
        // that view is put at its nearest edge.
        const int row =
            std::clamp(screen.cursor_row - view_top_ + 1, 1, visible_rows());
        const int column = std::clamp(screen.cursor_column - view_left_ + 1, 1,
                                      visible_columns());
        out +=
            "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
        invalidate();
        return out;
}

} // namespace platform
