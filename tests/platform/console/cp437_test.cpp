#include "platform/console/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// A byte, its Unicode glyph and the one ASCII character shown in its place.
struct GlyphCase
{
        std::uint8_t byte;
        char32_t unicode;
        char ascii;
};

// clang-format off
const GlyphCase glyph_cases[] = {
        {0x00, U' ',      ' '}, {0x01, U'\u263A', 'o'}, {0x03, U'\u2665', '*'},
        {0x10, U'\u25BA', '>'}, {0x1F, U'\u25BC', 'v'}, {0x41, U'A',      'A'},
        {0x7F, U'\u2302', '^'}, {0x80, U'\u00C7', 'C'}, {0x82, U'\u00E9', 'e'},
        {0xB0, U'\u2591', ':'}, {0xB2, U'\u2593', '#'}, {0xB3, U'\u2502', '|'},
        {0xBA, U'\u2551', '|'}, {0xBB, U'\u2557', '+'}, {0xC4, U'\u2500', '-'},
        {0xC9, U'\u2554', '+'}, {0xCD, U'\u2550', '='}, {0xDA, U'\u250C', '+'},
        {0xDB, U'\u2588', '#'}, {0xDF, U'\u2580', '#'}, {0xE1, U'\u00DF', 'B'},
        {0xFA, U'\u00B7', '.'}, {0xFE, U'\u25A0', '#'}, {0xFF, U'\u00A0', ' '},
};
// clang-format on

TEST(Cp437, SpotChecks)
{
        for (const GlyphCase& c : glyph_cases) {
                SCOPED_TRACE(static_cast<int>(c.byte));
                EXPECT_EQ(platform::cp437_to_unicode(c.byte), c.unicode);
                EXPECT_EQ(platform::cp437_to_ascii(c.byte), c.ascii);
        }
}

TEST(Cp437, EveryByteHasADistinctGlyphAndAPrintableStandIn)
{
        std::set<char32_t> glyphs;
        for (int byte = 0; byte < 256; ++byte) {
                SCOPED_TRACE(byte);
                const auto b     = static_cast<std::uint8_t>(byte);
                const char ascii = platform::cp437_to_ascii(b);
                EXPECT_TRUE(ascii >= 0x20 && ascii <= 0x7E);
                glyphs.insert(platform::cp437_to_unicode(b));
                // Only 80h and up can make the round trip, because the reverse lookup covers the
                // upper half alone.
                if (byte >= 0x80) {
                        EXPECT_EQ(platform::unicode_to_cp437_high(
                                      platform::cp437_to_unicode(b)),
                                  b);
                }
        }
        // 00h and 20h are both a blank.
        EXPECT_EQ(glyphs.size(), 255u);
        // Both characters have a byte below 80h, 41h and 01h, so the upper-half lookup finds
        // nothing.
        EXPECT_FALSE(platform::unicode_to_cp437_high(U'A'));
        EXPECT_FALSE(platform::unicode_to_cp437_high(U'\u263A'));
}

TEST(Cp437, EncodesUtf8)
{
        std::string out;
        // One character for each UTF-8 length, from one byte to four.
        for (char32_t c : {U'A', U'\u00E9', U'\u2554', U'\U0001F600'})
                platform::append_utf8(out, c);
        EXPECT_EQ(out, "A\xC3\xA9\xE2\x95\x94\xF0\x9F\x98\x80");
}

} // namespace
