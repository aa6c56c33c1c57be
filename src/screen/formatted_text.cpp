#include "screen/formatted_text.h"

#include <cstdio>

std::string format_text_v(const char* format, va_list args)
{
        // Most texts fit the first try; a longer one is formatted again into
        // a buffer of its exact size, so nothing is ever cut.
        char small[128];
        va_list again;
        va_copy(again, args);
        const int length = std::vsnprintf(small, sizeof small, format, args);
        if (length < 0) {
                va_end(again);
                return {};
        }
        if (static_cast<std::size_t>(length) < sizeof small) {
                va_end(again);
                return std::string(small, static_cast<std::size_t>(length));
        }
        std::string text(static_cast<std::size_t>(length), '\0');
        std::vsnprintf(text.data(), text.size() + 1, format, again);
        va_end(again);
        return text;
}
