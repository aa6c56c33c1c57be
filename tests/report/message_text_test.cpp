/*
 * Checks how a message's number leads to its text file and its place there, how that file is
 * named, and how the message's text is put together around a report. The last test ties the text's
 * layout to the size bound, so a longer layout has to raise the bound as well.
 */
#include "report/message_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>

namespace {

// Ten messages share a file: the file is last / 10 + 1 and the place last % 10. After 12345 that
// is file 1235, place 5.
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
        // The number is padded with zeros; 6554 is the highest that place_after gives, from 65535
        // / 10 + 1.
        EXPECT_EQ(message_file_name("C:\\GT\\MSG\\", 1),
                  "C:\\GT\\MSG\\GTMSGS\\00001.MES");
        EXPECT_EQ(message_file_name("C:\\GT\\MSG\\", 6554),
                  "C:\\GT\\MSG\\GTMSGS\\06554.MES");
}

TEST(MessageText, StartLineBoxAndReport)
{
        const std::string box_top =
            std::string(18, ' ') + "\xDA" + std::string(39, '\xC4') + "\xBF \n";
        // 12 spaces, 14 characters of title and 13 spaces make 39, the width of the lines above
        // and below.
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

// The tail of a text file that is searched for a text of ours cut off before
// its header must hold the longest one: a change's report lines with every
// field at its widest.
TEST(MessageText, TheLongestTextOfOursFitsTheBound)
{
        const std::string name(30, 'N');
        const std::string password(20, 'P');
        const int widest = std::numeric_limits<int>::min(); // 11 characters
        char lines[4][200];
        std::snprintf(
            lines[0], sizeof lines[0],
            "        Rotakey Execution Completed on %d-%02d-%d at %d:%02d\n\n",
            widest, widest, widest, widest, widest);
        std::snprintf(lines[1], sizeof lines[1],
                      "   %s Has Changed Password From %s to %s\n\n",
                      name.c_str(), password.c_str(), password.c_str());
        std::snprintf(lines[2], sizeof lines[2], "\n     Sincerely,\n\n    ");
        std::snprintf(lines[3], sizeof lines[3], "Rotakey 1.00");
        std::string report;
        for (const char* line : lines)
                report += std::string(" ") + line;
        std::size_t bytes = 0;
        // Each LF counts twice, as it lies in the file as CR LF.
        for (const char c : message_text(9, report))
                bytes += c == '\n' ? 2 : 1;
        EXPECT_EQ(bytes, 453u);
        EXPECT_LE(bytes, longest_message_bytes);
}

} // namespace
