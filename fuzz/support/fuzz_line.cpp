/*
 * Hands out the typed bytes from the front, then -1; a drop is reported only once they are used
 * up.
 */
#include "fuzz_line.h"

namespace fuzz {

int FuzzLine::read_byte()
{
        if (typed.empty())
                return -1;
        // Through unsigned char, byte 0xFF is returned as 255 and not as the -1 that means no
        // input.
        const auto byte = static_cast<unsigned char>(typed.front());
        typed.erase(0, 1);
        return byte;
}

platform::LineFault FuzzLine::fault()
{
        if (hang_up_when_read && typed.empty())
                return platform::LineFault::dropped;
        return platform::LineFault::none;
}

} // namespace fuzz
