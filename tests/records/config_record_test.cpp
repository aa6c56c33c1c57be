#include "records/config_record.h"

#include <gtest/gtest.h>

namespace {

// The ageing decision and the message file's %cf both read the frequency
// here, so every odd field they may meet gives one number for both.
TEST(ChangeFrequency, ReadsTheNumberAtTheStart)
{
        const struct
        {
                const char* text;
                std::int32_t days;
        } cases[] = {
            {" 30",  30 },
            {"7",    7  },
            {"0",    0  },
            {"999",  999},
            {"007",  7  },
            {"",     30 },
            {"   ",  30 },
            {"\t 9", 9  },
            {"+5",   5  },
            {"-5",   -5 },
            {" -7",  -7 },
            {"+",    30 },
            {"-",    30 },
            {"- 1",  30 },
            {"x5",   30 },
            {"12x",  12 },
            {"1 2",  1  },
            {"0x1",  0  },
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.text);
                ConfigRecord config;
                platform::set_field_text(config.change_days, c.text);
                EXPECT_EQ(change_frequency(config), c.days);
        }
}

// All four bytes are text when none of them is the terminator.
TEST(ChangeFrequency, AFieldWithoutItsZeroByte)
{
        ConfigRecord config;
        config.change_days = {'1', '2', '3', '4'};
        EXPECT_EQ(change_frequency(config), 1234);
}

} // namespace
