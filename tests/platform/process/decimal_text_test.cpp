/*
 * Checks that plain_decimal() accepts digits alone, up to a bound given by the caller, and answers
 * anything else with nullopt.
 */
#include "platform/process/decimal_text.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(PlainDecimal, DigitsOnlyUpToTheLargest)
{
        const struct
        {
                std::string_view text;
                // The bound itself is allowed: with 10, "10" passes and "11" does not. With
                // INT_MAX, "2147483648" is one too many and must be refused, not overflow into a
                // negative number.
                int largest;
                std::optional<int> value;
        } cases[] = {
            {"0",           10,      0           },
            {"007",         10,      7           },
            {"10",          10,      10          },
            {"11",          10,      std::nullopt},
            {"",            10,      std::nullopt},
            {"+1",          10,      std::nullopt},
            {"-1",          10,      std::nullopt},
            {" 1",          10,      std::nullopt},
            {"1 ",          10,      std::nullopt},
            {"1x",          10,      std::nullopt},
            {"2147483647",  INT_MAX, INT_MAX     },
            {"2147483648",  INT_MAX, std::nullopt},
            {"99999999999", INT_MAX, std::nullopt},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.text));
                EXPECT_EQ(platform::plain_decimal(c.text, c.largest), c.value);
        }
}

} // namespace
