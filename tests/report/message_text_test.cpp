#include "report/message_text.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageText, PlaceOfTheNextMessage)
{
        const struct
        {
                std::uint16_t last;
                int file_number;
                int place;
        } cases[] = {
            {0,     1,    0},
            {1,     1,    1},
            {9,     1,    9},
            {10,    2,    0},
            {19,    2,    9},
            {12345, 1235, 5},
            {65534, 6554, 4},
            {65535, 6554, 5},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.last);
                const MessagePlace p = place_after(c.last);
                EXPECT_EQ(p.file_number, c.file_number);
                EXPECT_EQ(p.place, c.place);
        }
}

TEST(MessageText, FileNameHasFiveDigits)
{
        EXPECT_EQ(message_file_name("C:\\GT\\MSG\\", 1),
                  "C:\\GT\\MSG\\GTMSGS\\00001.MES");
        EXPECT_EQ(message_file_name("C:\\GT\\MSG\\", 6554),
                  "C:\\GT\\MSG\\GTMSGS\\06554.MES");
}

TEST(MessageText, StartLineBoxAndReport)
{
        const std::string box_top =
            std::string(18, ' ') + "\xDA" + std::string(39, '\xC4') + "\xBF \n";
        const std::string title = std::string(18, ' ') + "\xB3" +
                                  std::string(12, ' ') + "Rotakey Report" +
                                  std::string(13, ' ') + "\xB3 \n";
        const std::string box_low =
            std::string(18, ' ') + "\xC0" + std::string(39, '\xC4') + "\xD9 \n";
        EXPECT_EQ(message_text(7, " line one\n\n Rotakey 1.00"),
                  "\x18SOM7\n\n" + box_top + title + box_low +
                      "\n line one\n\n Rotakey 1.00\n");
        EXPECT_EQ(message_text(0, ""),
                  "\x18SOM0\n\n" + box_top + title + box_low + "\n\n");
}

} // namespace
