/*
 * Turns terminal input, byte by byte, into BIOS key codes with a small state machine. An ordinary
 * byte goes from feed() through ground() straight into the key queue. An Esc or a UTF-8 lead byte
 * changes state_, and later bytes go to that state's handler until one completes or breaks the
 * sequence. Completed sequences are looked up by final byte or number, then by modifier, in
 * named_keys. Bytes still held stay unsettled until more arrive or flush() is called.
 */
#include "platform/console/key_decoder.h"

#include "platform/console/cp437.h"

#include <array>
#include <optional>
#include <vector>

namespace platform {
namespace {

constexpr int key_esc_code       = 0x011B;
constexpr int key_enter_code     = 0x1C0D;
constexpr int key_backspace_code = 0x0E08;

// Indexed by letter from a to z. One entry serves both cases and also the Ctrl and Alt codes built
// below.
constexpr std::array<std::uint8_t, 26> letter_scan = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
    0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
    0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// US keyboard scan codes of the printable characters 20h to 7Eh.
// clang-format off
constexpr std::uint8_t printable_scan(unsigned char c)
{
        if (c >= 'a' && c <= 'z')
                return letter_scan[c - 'a'];
        if (c >= 'A' && c <= 'Z')
                return letter_scan[c - 'A'];
        // The digits 1 to 9 run on from scan code 02h, so '5' gives 02h + 4 = 06h; 0 lies after 9
        // and is in the switch.
        if (c >= '1' && c <= '9')
                return static_cast<std::uint8_t>(0x02 + (c - '1'));
        switch (c) {
        case ' ': return 0x39;
        case '0': case ')': return 0x0B;
        case '!': return 0x02;
        case '@': return 0x03;
        case '#': return 0x04;
        case '$': return 0x05;
        case '%': return 0x06;
        case '^': return 0x07;
        case '&': return 0x08;
        case '*': return 0x09;
        case '(': return 0x0A;
        case '-': case '_': return 0x0C;
        case '=': case '+': return 0x0D;
        case '[': case '{': return 0x1A;
        case ']': case '}': return 0x1B;
        case ';': case ':': return 0x27;
        case '\'': case '"': return 0x28;
        case '`': case '~': return 0x29;
        case '\\': case '|': return 0x2B;
        case ',': case '<': return 0x33;
        case '.': case '>': return 0x34;
        case '/': case '?': return 0x35;
        default: return 0;
        }
}
// clang-format on

// A byte typed on its own: the character with its scan code.
int plain_key(unsigned char c)
{
        // clang-format off
        switch (c) {
        // These cases come before the Ctrl-letter range, which would otherwise claim 08h, 09h, 0Ah
        // and 0Dh as letters and would index letter_scan at -1 for 00h.
        case 0x00: return 0x0300; // Ctrl-@
        case 0x08:
        case 0x7F: return key_backspace_code;
        case 0x09: return 0x0F09;
        case 0x0A:
        case 0x0D: return key_enter_code;
        case 0x1C: return 0x2B1C;
        case 0x1D: return 0x1B1D;
        case 0x1E: return 0x071E;
        case 0x1F: return 0x0C1F;
        // What is left up to 1Ah is a Ctrl letter: 03h takes letter_scan[2], 2Eh, and becomes
        // 0x2E03.
        default: break;
        }
        // clang-format on
        if (c <= 0x1A)
                return letter_scan[c - 1] << 8 | c;
        return printable_scan(c) << 8 | c;
}

// Esc then a printable character: Alt with that key. The BIOS gives Alt with
// the top row 78h to 83h, with the other keys their own scan code.
int alt_key(unsigned char c)
{
        const int scan = printable_scan(c);
        // The top row moves up by 76h, so '1' (02h) gives 0x7800 and '=' (0Dh) gives 0x8300.
        if (scan >= 0x02 && scan <= 0x0D)
                return (scan + 0x76) << 8;
        // The case of a letter is lost here: Esc a and Esc A both give 0x1E00.
        return scan << 8;
}

struct ModifiedKey
{
        int plain, shift, ctrl, alt; // 0: the BIOS has no code for it
};

// clang-format off
enum NamedKey {
        // Each name is the index of its row in named_keys, so both lists must keep the same order.
        // F1 to F12 must also stay consecutive, because key_of_tilde() and linux_function() reach
        // them by adding to F1 or F6.
        UP, DOWN, RIGHT, LEFT, HOME, END, PAGE_UP, PAGE_DOWN, INSERT, DELETE,
        F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, SHIFT_TAB, KP_ENTER
};
// clang-format on

// clang-format off
constexpr ModifiedKey named_keys[] = {
        {0x4800, 0x4800, 0x8D00, 0x9800}, // Up
        {0x5000, 0x5000, 0x9100, 0xA000}, // Down
        {0x4D00, 0x4D00, 0x7400, 0x9D00}, // Right
        {0x4B00, 0x4B00, 0x7300, 0x9B00}, // Left
        {0x4700, 0x4700, 0x7700, 0x9700}, // Home
        {0x4F00, 0x4F00, 0x7500, 0x9F00}, // End
        {0x4900, 0x4900, 0x8400, 0x9900}, // PgUp
        {0x5100, 0x5100, 0x7600, 0xA100}, // PgDn
        {0x5200, 0x5200, 0x9200, 0xA200}, // Ins
        {0x5300, 0x5300, 0x9300, 0xA300}, // Del
        {0x3B00, 0x5400, 0x5E00, 0x6800}, // F1
        {0x3C00, 0x5500, 0x5F00, 0x6900},
        {0x3D00, 0x5600, 0x6000, 0x6A00},
        {0x3E00, 0x5700, 0x6100, 0x6B00},
        {0x3F00, 0x5800, 0x6200, 0x6C00},
        {0x4000, 0x5900, 0x6300, 0x6D00},
        {0x4100, 0x5A00, 0x6400, 0x6E00},
        {0x4200, 0x5B00, 0x6500, 0x6F00},
        {0x4300, 0x5C00, 0x6600, 0x7000},
        {0x4400, 0x5D00, 0x6700, 0x7100}, // F10
        {0x8500, 0x8700, 0x8900, 0x8B00}, // F11
        {0x8600, 0x8800, 0x8A00, 0x8C00}, // F12
        {0x0F00, 0x0F00, 0,      0     }, // Shift-Tab
        {key_enter_code, key_enter_code, 0, 0}, // keypad Enter
};
// clang-format on

// The key named by the final byte of Esc [ or Esc O; nullopt if none.
// clang-format off
std::optional<NamedKey> key_of_final(unsigned char final_byte, bool ss3)
{
        switch (final_byte) {
        case 'A': return UP;
        case 'B': return DOWN;
        case 'C': return RIGHT;
        case 'D': return LEFT;
        case 'H': return HOME;
        case 'F': return END;
        case 'P': return F1;
        case 'Q': return F2;
        case 'R': return F3;
        case 'S': return F4;
        // Shift is already part of this key's name, so its plain and shift codes are the same in
        // named_keys.
        case 'Z': return ss3 ? std::nullopt : std::optional(SHIFT_TAB);
        case 'M': return ss3 ? std::optional(KP_ENTER) : std::nullopt;
        default: return std::nullopt;
        }
}

// The key of Esc [ n ~ (VT220 and rxvt numbering).
std::optional<NamedKey> key_of_tilde(int number)
{
        switch (number) {
        case 1: case 7: return HOME;
        case 2: return INSERT;
        case 3: return DELETE;
        case 4: case 8: return END;
        case 5: return PAGE_UP;
        case 6: return PAGE_DOWN;
        // The numbering skips 16 and 22, so each run has its own base: 15 gives F1 + 4 = F5, and
        // 17 starts again at F6.
        case 11: case 12: case 13: case 14: case 15:
                return static_cast<NamedKey>(F1 + number - 11);
        case 17: case 18: case 19: case 20: case 21:
                return static_cast<NamedKey>(F6 + number - 17);
        case 23: return F11;
        case 24: return F12;
        default: return std::nullopt;
        }
}
// clang-format on

// Parameters as numbers, an empty one as 1; nullopt when there is anything
// but digits and semicolons (private marks, intermediates).
std::optional<std::vector<int>> numbers_of(const std::string& params)
{
        std::vector<int> numbers;
        if (params.empty())
                return numbers;
        int value        = 0;
        bool have_digits = false;
        for (char c : params) {
                if (c == ';') {
                        // An empty parameter counts as 1, so ";5" reads the same as "1;5".
                        numbers.push_back(have_digits ? value : 1);
                        value       = 0;
                        have_digits = false;
                } else if (c >= '0' && c <= '9') {
                        // Tested before the next digit is added, so value stays at 9999 or below
                        // and cannot overflow however many digits come.
                        if (value > 999)
                                return std::nullopt;
                        value       = value * 10 + (c - '0');
                        have_digits = true;
                } else {
                        return std::nullopt;
                }
        }
        // The last parameter has no semicolon after it and is stored here.
        numbers.push_back(have_digits ? value : 1);
        return numbers;
}

// xterm's modifier parameter is 1 plus bits for Shift 1, Alt 2 and Ctrl 4;
// the BIOS lets Alt win over Ctrl, and Ctrl over Shift.
int with_modifier(const ModifiedKey& key, int modifier)
{
        // Zero tells the caller to give no key. In range, 5 is 1 + 4 and gives the Ctrl code; 7 is
        // 1 + 2 + 4 and gives the Alt code. The bit worth 8 is accepted but changes nothing.
        if (modifier < 1 || modifier > 16)
                return 0;
        const int bits = modifier - 1;
        if (bits & 2)
                return key.alt;
        if (bits & 4)
                return key.ctrl;
        if (bits & 1)
                return key.shift;
        return key.plain;
}

} // namespace

void KeyDecoder::feed(std::string_view bytes)
{
        for (char c : bytes)
                feed(static_cast<unsigned char>(c));
}

void KeyDecoder::feed(unsigned char byte)
{
        // One byte can add no key, one or two: Enter after a held Esc adds Esc and then Enter.
        switch (state_) {
        case State::ground:
                ground(byte);
                break;
        case State::escape:
                escape(byte);
                break;
        case State::csi:
        case State::ss3:
                sequence(byte);
                break;
        case State::linux_f:
                linux_function(byte);
                break;
        case State::utf8:
                utf8(byte);
                break;
        }
}

int KeyDecoder::take_key()
{
        const int key = keys_.front();
        keys_.pop_front();
        return key;
}

void KeyDecoder::flush()
{
        // Only an introducer with nothing after it can be a typed Alt key. With parameters it is a
        // cut-off sequence and gives nothing.
        const bool bare = params_.empty() && !overlong_;
        if (state_ == State::escape)
                keys_.push_back(key_esc_code);
        else if (state_ == State::csi && bare)
                keys_.push_back(alt_key('['));
        else if (state_ == State::ss3 && bare)
                keys_.push_back(alt_key('O'));
        state_ = State::ground;
        params_.clear();
        overlong_ = false;
}

void KeyDecoder::ground(unsigned char byte)
{
        if (byte == 0x1B) {
                state_ = State::escape;
        } else if (byte >= 0xC2 && byte <= 0xF4) {
                state_      = State::utf8;
                // The count of continuation bytes also sets the mask for the lead byte: E2h leaves
                // 2, and 3Fh >> 2 = 0Fh keeps its low four bits.
                utf8_left_  = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
                code_point_ = byte & (0x3F >> utf8_left_);
        } else if (byte < 0x80) {
                keys_.push_back(plain_key(byte));
        }
        // Other bytes above 7Fh begin no character: dropped.
}

void KeyDecoder::escape(unsigned char byte)
{
        if (byte == '[' || byte == 'O') {
                state_ = byte == '[' ? State::csi : State::ss3;
                params_.clear();
                overlong_ = false;
        } else if (byte == 0x1B) {
                // The first Esc is settled as a key while the second stays held, so Esc Esc [ A
                // gives Esc and then Up.
                keys_.push_back(key_esc_code);
        } else if (byte > 0x20 && byte < 0x7F) {
                keys_.push_back(alt_key(byte));
                state_ = State::ground;
        } else {
                // Control bytes, space, 7Fh and bytes from 80h make no Alt key here. The state is
                // reset before ground() runs, because ground() may itself move on to the UTF-8
                // state.
                keys_.push_back(key_esc_code);
                state_ = State::ground;
                ground(byte);
        }
}

void KeyDecoder::sequence(unsigned char byte)
{
        // This must be tested first: a second [ would otherwise count as a final byte and end the
        // sequence one byte early.
        if (state_ == State::csi && byte == '[' && params_.empty() &&
            !overlong_) {
                state_ = State::linux_f;
        } else if (byte >= 0x20 && byte <= 0x3F) {
                // Bytes over the limit are not stored, but the sequence is still read to its final
                // byte, so its tail does not turn into typed characters.
                if (params_.size() < max_sequence)
                        params_ += static_cast<char>(byte);
                else
                        overlong_ = true;
        } else if (byte >= 0x40 && byte <= 0x7E) {
                // This runs before the reset because it reads params_, overlong_ and state_, the
                // last to tell Esc O from Esc [.
                finish_sequence(byte);
                state_ = State::ground;
                params_.clear();
                overlong_ = false;
        } else {
                // A control byte inside a sequence: the fragment is dropped
                // and the byte taken on its own (an Esc starts afresh).
                state_ = State::ground;
                params_.clear();
                overlong_ = false;
                ground(byte);
        }
}

void KeyDecoder::finish_sequence(unsigned char final_byte)
{
        if (overlong_)
                return;
        const auto numbers = numbers_of(params_);
        if (!numbers)
                return;
        std::optional<NamedKey> key;
        int modifier = 1;
        if (final_byte == '~') {
                // The first number names the key and the second, if any, the modifier: Esc [ 3 ; 5
                // ~ is Ctrl with Delete, 0x9300.
                if (numbers->empty() || numbers->size() > 2)
                        return;
                key = key_of_tilde((*numbers)[0]);
                if (numbers->size() == 2)
                        modifier = (*numbers)[1];
        } else {
                // A pair must begin with 1: Esc [ 1 ; 5 C gives Ctrl with Right, 0x7400, while 24
                // ; 80 before any final letter is dropped.
                key = key_of_final(final_byte, state_ == State::ss3);
                // Esc [ 1 ; m A, or Esc O m A from older xterms.
                if (numbers->size() == 2 && (*numbers)[0] == 1)
                        modifier = (*numbers)[1];
                else if (numbers->size() == 1)
                        modifier = (*numbers)[0];
                else if (!numbers->empty())
                        return;
        }
        if (!key)
                return;
        const int code = with_modifier(named_keys[*key], modifier);
        if (code != 0)
                keys_.push_back(code);
}

void KeyDecoder::linux_function(unsigned char byte)
{
        // One byte settles this state. A letter past E is dropped as an unknown key, while a byte
        // that cannot end a sequence is read afresh by ground().
        state_ = State::ground;
        if (byte >= 'A' && byte <= 'E')
                keys_.push_back(named_keys[F1 + (byte - 'A')].plain);
        else if (byte < 0x40 || byte > 0x7E)
                ground(byte);
}

void KeyDecoder::utf8(unsigned char byte)
{
        // Not a continuation byte: the unfinished character is lost, but this byte may be an Esc
        // or a new lead byte and is read on its own.
        if (byte < 0x80 || byte > 0xBF) {
                state_ = State::ground;
                ground(byte);
                return;
        }
        // Each continuation byte adds six bits: C3h A9h gives 3 << 6 | 29h = E9h.
        code_point_ = code_point_ << 6 | (byte & 0x3F);
        if (--utf8_left_ > 0)
                return;
        state_ = State::ground;
        if (const auto ch = unicode_to_cp437_high(code_point_))
                keys_.push_back(*ch);
}

} // namespace platform
