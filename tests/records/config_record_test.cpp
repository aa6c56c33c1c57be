/*
 * Checks that the configuration record's bytes and fields convert both ways without loss, and that
 * change_frequency turns the text of change_days into a number of days. The layout test decodes
 * and encodes one pattern, while the frequency tests fill the field directly.
 */
#include "records/config_record.h"

#include "record_fixture.h"

#include <gtest/gtest.h>

namespace {

using ageing_test::counting_bytes;

TEST(ConfigRecord, FieldsLieAtTheirOffsets)
{
        const auto bytes     = counting_bytes<ConfigBytes>();
        const ConfigRecord r = decode_config(bytes);
        // Each byte of the pattern is one more than its offset, and numbers have their low byte
        // first: 0x0201 is bytes 0 and 1, and 0x0807 starts at offset 6.
        EXPECT_EQ(r.format_id, 0x0201);
        EXPECT_EQ(r.change_days[0], 3);
        EXPECT_EQ(r.change_days[3], 6);
        EXPECT_EQ(r.com_port, 0x0807);
        EXPECT_EQ(r.text_log_on, 0x0A09);
        EXPECT_EQ(r.text_log_file[0], 11);
        EXPECT_EQ(r.text_log_file[40], 51);
        EXPECT_EQ(r.message_area_path[0], 52);
        EXPECT_EQ(r.message_log_on, 0x5E5D);
        EXPECT_EQ(r.excluded_levels[0], 95);
        // These values lie above 127, so without the cast a signed char would compare as negative.
        EXPECT_EQ(static_cast<std::uint8_t>(r.ascii_message_file[0]), 136);
        EXPECT_EQ(static_cast<std::uint8_t>(r.ansi_message_file[0]), 177);
        EXPECT_EQ(static_cast<std::uint8_t>(r.ansi_message_file[40]), 217);
        EXPECT_EQ(encode_config(r), bytes);
}

// The ageing decision and the message file's %cf both read the frequency
// here, so every odd field they may meet gives one number for both.
TEST(ChangeFrequency, ReadsTheNumberAtTheStart)
{
        // Text with no number at its start, such as blanks, a bare sign or a sign parted from its
        // digit, gives 30. Otherwise reading stops at the first character that is no digit, so 0x1
        // gives 0.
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
