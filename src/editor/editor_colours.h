// The PC text colours the editor's screens use.
#pragma once

namespace colour {
constexpr int black      = 0;
constexpr int blue       = 1;
constexpr int cyan       = 3;
constexpr int red        = 4;
constexpr int light_cyan = 11;
constexpr int yellow     = 14;
constexpr int white      = 15;
// As a background, 15 shows as light grey: the kit keeps only its low three
// bits.
constexpr int light_grey_background = 15;
} // namespace colour
