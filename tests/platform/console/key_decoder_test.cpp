/*
 * Checks how terminal input bytes become BIOS key codes. The decoder takes bytes through `feed`,
 * queues finished keys for `take_key`, and holds back an unfinished escape sequence until more
 * bytes or a `flush` settle it. A table covers plain, control, Alt and function keys, UTF-8 text
 * and sequences to be dropped; the last test follows the held state step by step.
 */
#include "platform/console/key_decoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct KeyCase
{
        std::string bytes;
        // Without the flush a lone Esc gives no key, as it may begin a sequence; with it the same
        // byte gives 011Bh. An "Esc [" cut short becomes Alt+[, 1A00h, but "Esc [1" gives nothing.
        bool flushed; // the Esc wait ran out after the bytes
        // Scan code in the high byte, character in the low: "a" is 1E61h, scan code 1Eh and
        // character 61h. Cursor and function keys have a zero low byte, and characters from the
        // upper half of code page 437 a zero high byte.
        std::vector<int> keys;
};

// clang-format off
const KeyCase key_cases[] = {
        {"a", false, {0x1E61}},
        {"A1 ", false, {0x1E41, 0x0231, 0x3920}},
        {"YyNnCc", false, {0x1559, 0x1579, 0x314E, 0x316E, 0x2E43, 0x2E63}},
        {"/?;~", false, {0x352F, 0x353F, 0x273B, 0x297E}},
        {"\r\n", false, {0x1C0D, 0x1C0D}},
        {"\x7f\b\t", false, {0x0E08, 0x0E08, 0x0F09}},
        {"\x01\x1a", false, {0x1E01, 0x2C1A}},
        {"\x1b", false, {}},
        {"\x1b", true, {0x011B}},
        {"\x1b\x1b", true, {0x011B, 0x011B}},
        {"\x1b\r", false, {0x011B, 0x1C0D}},
        {"\x1b" "d\x1b" "D", false, {0x2000, 0x2000}},
        {"\x1b" "1\x1b" "0", false, {0x7800, 0x8100}},
        {"\x1b[", true, {0x1A00}},
        {"\x1bO", true, {0x1800}},
        {"\x1b[1", true, {}},
        {"\x1b[A\x1b[B\x1b[D\x1b[C", false, {0x4800, 0x5000, 0x4B00, 0x4D00}},
        {"\x1bOA\x1bOB\x1bOD\x1bOC", false, {0x4800, 0x5000, 0x4B00, 0x4D00}},
        {"\x1b[H\x1bOH\x1b[1~\x1b[7~", false, {0x4700, 0x4700, 0x4700, 0x4700}},
        {"\x1b[F\x1bOF\x1b[4~\x1b[8~", false, {0x4F00, 0x4F00, 0x4F00, 0x4F00}},
        {"\x1b[5~\x1b[6~\x1b[2~\x1b[3~", false, {0x4900, 0x5100, 0x5200, 0x5300}},
        {"\x1bOP\x1b[11~\x1b[[A", false, {0x3B00, 0x3B00, 0x3B00}},
        {"\x1bOS\x1b[[E\x1b[15~\x1b[17~", false, {0x3E00, 0x3F00, 0x3F00, 0x4000}},
        {"\x1b[21~\x1b[23~\x1b[24~", false, {0x4400, 0x8500, 0x8600}},
        {"\x1b[1;5A\x1b[1;2A\x1b[1;3D", false, {0x8D00, 0x4800, 0x9B00}},
        {"\x1b[1;2P\x1b[15;5~\x1b[24;3~", false, {0x5400, 0x6200, 0x8C00}},
        {"\x1b[Z", false, {0x0F00}},
        {"\x1bOM", false, {0x1C0D}},
        {"\x1b[99~x\x1b[?1;2cy\x1b[1;2;3Hz", false, {0x2D78, 0x1579, 0x2C7A}},
        {"\x1b[" + std::string(20, '1') + "~x", false, {0x2D78}},
        {"\x1b[[Zx\x1bOXy", false, {0x2D78, 0x1579}},
        {"\x1b[1\x1b[B", false, {0x5000}},
        {"\xc3\xa9\xe2\x96\x91\xc2\xa0", false, {0x0082, 0x00B0, 0x00FF}},
        {"\xe2\x82\xac\xe2\x98\xba", false, {}},
        {"\xff\x80\xc3x", false, {0x2D78}},
};
// clang-format on

std::vector<int> decode(const KeyCase& c, bool byte_by_byte)
{
        // A fresh decoder for each call, so nothing held back by one case reaches the next.
        platform::KeyDecoder decoder;
        if (byte_by_byte)
                for (char b : c.bytes)
                        decoder.feed(static_cast<unsigned char>(b));
        else
                decoder.feed(c.bytes);
        // The flush has to come before the keys are taken, since it can add the last ones.
        if (c.flushed)
                decoder.flush();
        std::vector<int> keys;
        while (decoder.has_key())
                keys.push_back(decoder.take_key());
        return keys;
}

TEST(KeyDecoder, DecodesBiosKeys)
{
        for (const KeyCase& c : key_cases) {
                // Prints the control bytes as escapes, so a failing case can be read in the
                // output.
                SCOPED_TRACE(::testing::PrintToString(c.bytes));
                EXPECT_EQ(decode(c, false), c.keys);
                // Terminal input may arrive in pieces, so the keys must not depend on how the
                // bytes were split.
                EXPECT_EQ(decode(c, true), c.keys);
        }
}

TEST(KeyDecoder, HoldsAnEscUntilItIsSettled)
{
        platform::KeyDecoder decoder;
        decoder.feed("\x1b");
        EXPECT_TRUE(decoder.incomplete());
        EXPECT_FALSE(decoder.has_key());
        decoder.feed("[");
        // "Esc [" is still open, as it could be Alt+[ or the start of a cursor key; the "A"
        // settles it as cursor up.
        EXPECT_TRUE(decoder.incomplete());
        decoder.feed("A");
        EXPECT_FALSE(decoder.incomplete());
        ASSERT_TRUE(decoder.has_key());
        EXPECT_EQ(decoder.take_key(), 0x4800);
}

} // namespace
