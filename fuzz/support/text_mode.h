// What a DOS text stream must give for a file's bytes: every CR dropped,
// the text ended at a Ctrl-Z. Written out here on its own, so that the
// targets check the real reader against it.
#pragma once

#include <string>
#include <string_view>

namespace fuzz {

inline std::string text_mode(std::string_view bytes)
{
        std::string text;
        for (const char c : bytes) {
                if (c == '\x1A')
                        break;
                if (c != '\r')
                        text += c;
        }
        return text;
}

} // namespace fuzz
