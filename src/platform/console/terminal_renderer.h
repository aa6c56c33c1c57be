// The PC text screen drawn on a terminal: the 80 x 25 cells at its top left,
// or on a smaller terminal the part of them that holds the cursor.
#pragma once

#include "platform/console/text_screen.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

enum class ColourDepth {
        mono,      // the monochrome adapter's looks: bold, underline, reverse
        ansi16,    // the 16 ANSI colours, bright foregrounds as 90-97
        truecolor, // the VGA palette as 24-bit colour
};

struct TerminalTraits
{
        bool utf8           = true; // else ASCII stand-ins for code page 437
        ColourDepth colours = ColourDepth::ansi16;
        bool cursor_style   = true; // DECSCUSR (the Linux console lacks it)
};

// What the terminal's environment variables say; unset ones are nullopt.
struct TerminalEnvironment
{
        std::optional<std::string> term, colorterm;
        // NO_COLOR asks for no colour only when it is set and not empty, as
        // the convention has it: an empty one is often left by a shell.
        bool no_color = false;
        std::optional<std::string> lc_all, lc_ctype, lang;
};

TerminalEnvironment read_terminal_environment();
TerminalTraits traits_for(const TerminalEnvironment& env);

// Keeps what the terminal shows and sends only what changed: each render
// compares the screen with the last one drawn.
class TerminalRenderer
{
public:
        explicit TerminalRenderer(TerminalTraits traits) : traits_(traits) {}

        // The terminal's size. When it is smaller than the screen, the view
        // follows the cursor: the rows and columns shown always hold it, and
        // the screen's area kept in view too; a hidden cursor is then not
        // followed. A new size, or a view moved, means a full redraw.
        void resize(int columns, int rows);

        // Forgets what the terminal shows: the next render clears it and
        // draws every cell (after a child process or a resize).
        void invalidate();

        // Appends the bytes that make the terminal show `screen`, with the
        // cursor placed and shown or hidden.
        void render(const TextScreen& screen, std::string& out);

        // True once a render has drawn the screen.
        bool drawn() const { return drawn_; }
        // True when the terminal no longer shows the screen drawn last.
        bool stale() const { return drawn_ && !valid_; }

        // Default colours and a visible cursor in its default shape, on the
        // line below the screen (scrolling a 25-row terminal by one), so that
        // a shell prompt leaves the last screen standing.
        std::string leave_bytes() const;

        // Default colours and a visible cursor where the screen's cursor is,
        // for a child process that writes to the terminal itself. The next
        // render draws everything again.
        std::string hand_over_bytes(const TextScreen& screen);

private:
        struct Look
        {
                int foreground = -1; // colour index; -1 in mono
                int background = -1;
                bool bold      = false;
                bool underline = false;
                bool blink     = false;
                bool reverse   = false;
                bool invisible = false;
                bool operator==(const Look&) const = default;
        };

        Look look_of(std::uint8_t attr) const;
        void select_look(Look look, std::string& out);
        void move_to(int column, int row, std::string& out);
        void put_glyph(const Cell& cell, const Look& look, std::string& out);
        void place_cursor(const TextScreen& screen, std::string& out);
        void follow_cursor(const TextScreen& screen);
        int visible_columns() const;
        int visible_rows() const;

        TerminalTraits traits_;
        int columns_ = screen_width;
        int rows_    = screen_height;
        // The screen column and row shown at the terminal's top left.
        int view_left_ = 1;
        int view_top_  = 1;

        std::array<Cell, screen_width * screen_height> shown_{};
        bool valid_ = false; // shown_ is what the terminal has
        bool drawn_ = false;

        std::optional<Look> pen_; // the terminal's current SGR state
        int term_column_ = 0;     // the terminal cursor; 0 unknown
        int term_row_    = 0;
        std::optional<bool> cursor_on_; // cursor shown; nullopt unknown
        bool style_sent_ = false;
};

} // namespace platform
