// The sixteen colours of the PC text screen, as the window kit takes them:
// a foreground is any of them, a background only the first eight (the kit
// keeps its low three bits).
#pragma once

#include <cstdint>

namespace colour {
constexpr int black         = 0;
constexpr int blue          = 1;
constexpr int green         = 2;
constexpr int cyan          = 3;
constexpr int red           = 4;
constexpr int magenta       = 5;
constexpr int brown         = 6;
constexpr int light_grey    = 7;
constexpr int dark_grey     = 8;
constexpr int light_blue    = 9;
constexpr int light_green   = 10;
constexpr int light_cyan    = 11;
constexpr int light_red     = 12;
constexpr int light_magenta = 13;
constexpr int yellow        = 14;
constexpr int white         = 15;

// A cell's attribute byte: the background's low three bits above the
// foreground's four, so a background never blinks.
constexpr std::uint8_t attribute(int background, int foreground)
{
        return static_cast<std::uint8_t>((background & 7) * 16 +
                                         (foreground & 0x0F));
}
} // namespace colour
