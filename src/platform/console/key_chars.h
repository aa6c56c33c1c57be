// The BIOS's character reading over its key reading: a key with a character
// code gives that code; an extended key (character code 0) gives 0, and its
// scan code at the next read.
#pragma once

#include "platform/console/console.h"

namespace platform {

class KeyChars
{
public:
        // The next character, taking a key from `read_key` when none is
        // held; KEY_INPUT_ENDED passes through.
        template <class ReadKey>
        int next(ReadKey&& read_key)
        {
                if (held_scan_ >= 0) {
                        const int scan = held_scan_;
                        held_scan_     = -1;
                        return scan;
                }
                const int key = read_key();
                if (key == key_input_ended)
                        return key;
                if ((key & 0xFF) == 0) {
                        held_scan_ = (key >> 8) & 0xFF;
                        return 0;
                }
                return key & 0xFF;
        }

        // True while an extended key's scan code is still to come.
        bool holds_scan() const { return held_scan_ >= 0; }

private:
        int held_scan_ = -1;
};

} // namespace platform
