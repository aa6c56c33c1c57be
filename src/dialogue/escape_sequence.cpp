/*
 * A state machine that separates the bytes of an escape sequence from those that count as
 * themselves. Each call advances state_ by one byte; a byte that breaks a sequence leaves the
 * switch for the last test, where it may start a new one.
 */
#include "dialogue/escape_sequence.h"

namespace {

constexpr int lf  = 0x0A;
constexpr int cr  = 0x0D;
constexpr int esc = 0x1B;

bool in(int byte, int low, int high)
{
        return byte >= low && byte <= high;
}

} // namespace

bool EscapeSequence::swallows(int byte)
{
        switch (state_) {
        case State::outside:
                break;
        case State::escape:
                state_ = State::outside;
                if (byte == '[') {
                        state_ = State::csi_parameters;
                        return true;
                }
                if (byte == 'O') {
                        state_ = State::ss3;
                        return true;
                }
                break;
        case State::csi_parameters:
                if (in(byte, 0x30, 0x3F))
                        return true;
                // A byte that is no parameter may still be an intermediate or the final one: in
                // Esc [ 3 ~ the 3 stays above and the ~ ends the sequence below.
                [[fallthrough]];
        case State::csi_intermediates:
                state_ = State::outside;
                if (in(byte, 0x20, 0x2F)) {
                        state_ = State::csi_intermediates;
                        return true;
                }
                if (in(byte, 0x40, 0x7E))
                        return true;
                break;
        case State::ss3:
                state_ = State::outside;
                if (byte != cr && byte != lf && byte != esc)
                        return true;
                break;
        }
        if (byte == esc) {
                state_ = State::escape;
                return true;
        }
        return false;
}
