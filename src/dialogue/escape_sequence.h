// The escape sequences that a caller's cursor, function and editing keys
// send down the line. They are no characters of a password: a sequence is
// taken whole and dropped, so that its tail is never stored.
#pragma once

// Follows the caller's line bytes one at a time. Recognised, and dropped:
// - CSI: Esc '[', parameter bytes 30h to 3Fh, intermediate bytes 20h to
//   2Fh, and a final byte 40h to 7Eh;
// - SS3: Esc 'O' and one byte;
// - Esc before any other byte: the Esc alone.
// A byte that does not fit the sequence begun ends it and counts as itself,
// so an Enter inside a sequence that never finished still ends the line.
class EscapeSequence
{
public:
        // True when `byte` belongs to a sequence and is to be dropped.
        bool swallows(int byte);

private:
        enum class State {
                outside,
                escape,
                csi_parameters,
                csi_intermediates,
                ss3
        };
        State state_ = State::outside;
};
