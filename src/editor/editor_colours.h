// The editor's colour roles beyond the PC colours themselves.
#pragma once

#include "screen/colours.h"

namespace colour {
// As a background, white shows as light grey: the kit keeps only its low
// three bits.
constexpr int light_grey_background = white;
} // namespace colour
