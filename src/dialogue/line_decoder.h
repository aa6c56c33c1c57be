// What the bytes of one caller's line are in the middle of, between keys.
#pragma once

#include "dialogue/escape_sequence.h"

// Kept for the whole talk on one line, from one entry to the next: the LF
// of a CR LF may arrive after the entry that the CR ended. A new line
// starts with none of it.
class LineDecoder
{
public:
        // False for the second byte of a two-byte Enter (CR LF, LF CR,
        // CR NUL).
        bool starts_a_key(int byte);

        // The escape sequence the line is in the middle of. The local
        // keyboard sends none: its keys come decoded.
        EscapeSequence escape;

private:
        // The line byte that began the last Enter, while its partner may
        // still follow; 0 otherwise.
        int open_line_end_ = 0;
};
