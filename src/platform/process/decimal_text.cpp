#include "platform/process/decimal_text.h"

namespace platform {

std::optional<int> plain_decimal(std::string_view digits, int largest)
{
        if (digits.empty())
                return std::nullopt;
        long value = 0;
        for (const char c : digits) {
                if (c < '0' || c > '9')
                        return std::nullopt;
                // Checked at every digit, so that the sum never overflows.
                value = value * 10 + (c - '0');
                if (value > largest)
                        return std::nullopt;
        }
        return static_cast<int>(value);
}

} // namespace platform
