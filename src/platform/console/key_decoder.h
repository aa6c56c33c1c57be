// Terminal input bytes decoded into BIOS keyboard codes.
#pragma once

#include <deque>
#include <string>
#include <string_view>

namespace platform {

// Bytes in, BIOS key codes (scan code times 256 plus character) out:
// printable ASCII with its US-keyboard scan code, Enter, Backspace, Tab, Esc,
// Ctrl letters, Esc-letter as Alt-letter, the cursor and editing keys and
// F1-F12 as xterm, VT220, rxvt and the Linux console send them, and UTF-8
// text that code page 437 can show (as Alt-keypad entry gives it: scan 0).
// Sequences it does not know are dropped, never passed on as keys.
//
// An Esc cannot be told from the start of a sequence until more bytes come
// or none do: the reader calls flush() once the input has been quiet for a
// short while, or has ended.
class KeyDecoder
{
public:
        void feed(std::string_view bytes);
        void feed(unsigned char byte);

        // True while held bytes may still become part of a longer sequence.
        bool incomplete() const { return state_ != State::ground; }

        // Settles held bytes: a lone Esc is Esc; Esc [ and Esc O are Alt-[
        // and Alt-O; any other fragment is dropped.
        void flush();

        bool has_key() const { return !keys_.empty(); }
        // The oldest decoded key; has_key() must be true.
        int take_key();

private:
        enum class State { ground, escape, csi, ss3, linux_f, utf8 };
        static constexpr std::size_t max_sequence = 16;

        void ground(unsigned char byte);
        void escape(unsigned char byte);
        void sequence(unsigned char byte);
        void linux_function(unsigned char byte);
        void utf8(unsigned char byte);
        void finish_sequence(unsigned char final_byte);

        State state_ = State::ground;
        std::string params_;          // parameter bytes of the sequence so far
        bool overlong_       = false; // parameters beyond max_sequence
        char32_t code_point_ = 0;
        int utf8_left_       = 0;
        std::deque<int> keys_;
};

} // namespace platform
