// The DOS console with ANSI.SYS loaded: what standard output does to the
// text screen.
#pragma once

#include "platform/console/text_screen.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// DOS text mode on output: every LF goes out as CR LF.
std::string dos_text_mode(std::string_view bytes);

// Interprets console output bytes onto a screen: printable bytes (every byte
// that is not a control below, so 01h-1Fh show their PC glyphs) at the cursor
// in the current attribute, wrapping at column 80 and scrolling at row 25;
// CR, LF, BS, BEL, TAB; and the ANSI.SYS sequences CUP, HVP, CUU, CUD, CUF,
// CUB, SCP, RCP, ED (2J), EL and SGR. Other sequences are swallowed.
class AnsiSys
{
public:
        explicit AnsiSys(TextScreen& screen) : screen_(screen) {}

        // Bytes as they reach the console, after text mode. A sequence may be
        // split across calls.
        void write(std::string_view bytes);

        // The attribute that printed bytes get.
        std::uint8_t attribute() const;

        // The BEL bytes written since the last call.
        int take_bells();

private:
        enum class State { text, escape, csi };
        static constexpr int max_params = 16;

        void put(unsigned char byte);
        void put_text(unsigned char byte);
        void put_csi(unsigned char byte);
        void glyph(std::uint8_t ch);
        void line_feed();
        void clamp_cursor();
        void run_sequence(unsigned char final_byte);
        void select_graphic_rendition();
        int param(int index, int fallback) const;

        TextScreen& screen_;
        State state_ = State::text;

        std::array<int, max_params> params_{};
        int param_count_ = 0;
        bool ignored_    = false; // private marks, intermediates, key strings
        bool in_quotes_  = false;

        int saved_column_ = 1;
        int saved_row_    = 1;
        int bells_        = 0;

        // SGR state; reverse and concealed are folded in by attribute().
        std::uint8_t foreground_ = 7;
        std::uint8_t background_ = 0;
        bool bright_             = false;
        bool blink_              = false;
        bool reverse_            = false;
        bool concealed_          = false;
};

} // namespace platform
