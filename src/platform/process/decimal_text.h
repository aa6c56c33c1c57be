// Whole numbers that the environment gives as text.
#pragma once

#include <optional>
#include <string_view>

namespace platform {

// The number that `digits` spells: one or more of 0 to 9 and nothing else,
// at most `largest`; nullopt for any other text (a sign or a blank too).
std::optional<int> plain_decimal(std::string_view digits, int largest);

} // namespace platform
