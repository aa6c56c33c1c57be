/*
 * Pins the 128 bytes of a message header against literal offsets and texts. The main path decodes
 * raw bytes, lets next_message_header build the following header from them, a recipient and a
 * local time, then encodes the result and compares bytes. Starting from known filler shows which
 * places the new header sets and which it carries over from the last one.
 */
#include "report/message_header.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The count is given, so zero bytes inside a field come along; offset + count must stay within the
// 128 bytes, as nothing checks it here.
std::string bytes_at(const MessageHeaderBytes& b, std::size_t offset,
                     std::size_t count)
{
        return std::string(reinterpret_cast<const char*>(b.data()) + offset,
                           count);
}

// The year counts from 1900 and the month from 1, so January 1993 is 93 and 1; the seconds are
// fixed at 0.
platform::LocalTime time_of(int year_since_1900, int month, int day, int hour,
                            int minute, int weekday)
{
        return {year_since_1900, month, day, hour, minute, 0, weekday};
}

// Every byte distinct, so a field read from or written to the wrong place
// shows at once.
MessageHeaderBytes numbered_bytes()
{
        MessageHeaderBytes bytes{};
        // i + 1 runs from 1 to 128 and fits a byte, so the byte at offset n holds n + 1.
        for (std::size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = static_cast<std::uint8_t>(i + 1);
        return bytes;
}

TEST(MessageHeaderBytes, FieldsLieAtTheirOffsets)
{
        const MessageHeaderBytes bytes = numbered_bytes();
        const MessageHeader h          = decode_message_header(bytes);
        EXPECT_EQ(h.status, 1);
        // Low byte first: offsets 1 and 2 hold 2 and 3, which read as 0302h.
        EXPECT_EQ(h.number, 0x0302);
        EXPECT_EQ(h.sender.front(), 4);
        EXPECT_EQ(h.sender.back(), 34);
        EXPECT_EQ(h.recipient.front(), 35);
        EXPECT_EQ(h.recipient.back(), 65);
        EXPECT_EQ(h.subject.front(), 66);
        EXPECT_EQ(h.subject.back(), 96);
        EXPECT_EQ(h.date.front(), 97);
        EXPECT_EQ(h.date.back(), 107);
        EXPECT_EQ(h.time.front(), 108);
        EXPECT_EQ(h.time.back(), 113);
        EXPECT_EQ(h.weekday, 114);
        EXPECT_EQ(h.host_114, 115);
        EXPECT_EQ(h.host_115, 116);
        EXPECT_EQ(h.host_116, 0x7675);
        EXPECT_EQ(h.host_118, 119);
        EXPECT_EQ(h.host_119, 120);
        EXPECT_EQ(h.host_120.front(), 121);
        EXPECT_EQ(h.host_120.back(), 128);
        // Encoding must give back all 128 bytes, so a field that decoding dropped would fail here.
        EXPECT_EQ(encode_message_header(h), bytes);
}

TEST(NextMessageHeader, SetsTheTableAndKeepsEveryOtherByte)
{
        const MessageHeader last   = decode_message_header(numbered_bytes());
        const MessageHeaderBytes b = encode_message_header(
            next_message_header(last, "Jane Doe", time_of(93, 1, 5, 9, 7, 2)));
        // Offsets that no put below covers keep their numbered value, such as 11 to 33, the
        // sender's bytes after its terminator.
        MessageHeaderBytes expected = numbered_bytes();
        const auto put = [&](std::size_t offset, const std::string& text) {
                std::copy(text.begin(), text.end(), expected.begin() + offset);
        };
        put(0, std::string(1, '\0'));
        put(1, std::string("\x03\x03", 2)); // 0302h + 1
        put(3, std::string("Rotakey\0", 8));
        put(34, std::string("Jane Doe\0", 9));
        put(65, std::string("Rotakey Report\0", 15));
        put(96, std::string(" 1-05-93\0\0\0", 11));
        put(107, std::string(" 9:07\0", 6));
        // Weekday 2 at 113, zeros at 114 and 115, the value 3 low byte first at 116, then 1 at 118
        // and 0 at 119.
        put(113, std::string("\x02\0\0\x03\0\x01\0", 7));
        put(120, std::string(8, '\0'));
        EXPECT_EQ(b, expected);
}

// The number is 16 bits wide, so 65535 + 1 gives 0 and not an error.
TEST(NextMessageHeader, NumberWrapsFrom65535ToZero)
{
        const struct
        {
                std::uint16_t last;
                std::uint16_t next;
        } cases[] = {
            {0,     1    },
            {19,    20   },
            {65534, 65535},
            {65535, 0    },
        };
        const platform::LocalTime now = time_of(126, 6, 1, 12, 0, 1);
        for (const auto& c : cases) {
                SCOPED_TRACE(c.last);
                MessageHeader last;
                last.number = c.last;
                EXPECT_EQ(next_message_header(last, "S", now).number, c.next);
        }
}

TEST(NextMessageHeader, DateAndTimeTexts)
{
        // The year is not cut to two digits: 2000 gives 100, and 3000 gives 1100, whose
        // ten-character date and terminator just fill the 11 bytes.
        const struct
        {
                platform::LocalTime now;
                std::string date; // all 11 bytes from offset 96
                std::string time; // all 6 bytes from offset 107
        } cases[] = {
            {time_of(93,   1,  5,  9,  7,  0),
             {" 1-05-93\0\0\0", 11},
             {" 9:07\0", 6}},
            {time_of(99,   12, 31, 23, 59, 5),
             {"12-31-99\0\0\0", 11},
             {"23:59\0", 6}},
            {time_of(100,  1,  1,  0,  0,  6),
             {" 1-01-100\0\0", 11},
             {" 0:00\0", 6}},
            {time_of(126,  10, 9,  14, 5,  5),
             {"10-09-126\0\0", 11},
             {"14:05\0", 6}},
            {time_of(1100, 3,  4,  5,  6,  0),
             {" 3-04-1100\0", 11},
             {" 5:06\0", 6}},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.date);
                // Bytes of 0xEE everywhere: the tail of the date field after
                // the terminator must come out cleared, the rest as it was.
                MessageHeaderBytes old{};
                old.fill(0xEE);
                const MessageHeaderBytes b =
                    encode_message_header(next_message_header(
                        decode_message_header(old), "S", c.now));
                EXPECT_EQ(bytes_at(b, 96, 11), c.date);
                EXPECT_EQ(bytes_at(b, 107, 6), c.time);
                EXPECT_EQ(b[113], c.now.weekday);
        }
}

TEST(NextMessageHeader, RecipientIsCutAt31WithoutATerminator)
{
        // 30 characters leave room for the terminator, 31 fill the field without one, and 40 are
        // cut to 31. After a shorter name the old 0xEE bytes stay, unlike in the date.
        const struct
        {
                std::string name;
                std::string field; // all 31 bytes from offset 34
        } cases[] = {
            {"Sysop",        std::string("Sysop\0", 6) + std::string(25,    '\xEE')    },
            {"",             std::string(1,         '\0') + std::string(30, '\xEE')    },
            {std::string(30, 'N'),                  std::string(30,         'N') + '\0'},
            {std::string(31, 'N'),                  std::string(31,         'N')       },
            {std::string(31, 'N') + "123456789",    std::string(31,         'N')       },
        };
        const platform::LocalTime now = time_of(126, 6, 1, 12, 0, 1);
        for (const auto& c : cases) {
                SCOPED_TRACE(c.name);
                MessageHeaderBytes old{};
                old.fill(0xEE);
                const MessageHeaderBytes b =
                    encode_message_header(next_message_header(
                        decode_message_header(old), c.name, now));
                EXPECT_EQ(bytes_at(b, 34, 31), c.field);
                // 34 + 31 = 65, so a terminator written behind a full recipient would show here.
                EXPECT_EQ(b[65], 'R') << "the subject follows unchanged";
        }
}

} // namespace
