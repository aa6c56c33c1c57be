/*
 * Checks the comparison of caller names, which needs equal length and treats only A to Z and a to
 * z as alike. names_match compares two plain strings, and field_holds_name applies the same rule
 * to the text of a fixed 31-byte name field.
 */
#include "records/name_match.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NameMatch, WholeNameLettersWithoutCase)
{
        const struct
        {
                const char* stored;
                const char* searched;
                bool match;
        } cases[] = {
            {"JOHN SMITH",    "JOHN SMITH",    true },
            {"john smith",    "JOHN SMITH",    true },
            {"John Smith",    "jOHN sMITH",    true },
            {"JOHN SMITHERS", "JOHN SMITH",    false},
            {"JOHN SMITH",    "JOHN SMITHERS", false},
            {"JOHN  SMITH",   "JOHN SMITH",    false},
            {"JOHN_SMITH",    "JOHN SMITH",    false},
            {"O'BRIEN 2",     "o'brien 2",     true },
            {"[ZED]",         "{zed}",         false}, // [ and { differ by the case bit
            {"\xC4RGER",      "\xE4RGER",      false}, // only A to Z fold
            {"",              "",              true },
            {"",              "JOHN SMITH",    false},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.stored) + " / " + c.searched);
                EXPECT_EQ(names_match(c.stored, c.searched), c.match);
                std::string field(c.stored);
                // Each pair is tried again with the stored name padded by zeros to the field's
                // size, where the padding must not count as part of the name.
                field.resize(31, '\0');
                EXPECT_EQ(field_holds_name(field, c.searched), c.match);
        }
}

TEST(NameMatch, FieldTextEndsAtItsZeroByteOrTheFieldsEnd)
{
        const std::string full(31, 'J');
        EXPECT_TRUE(field_holds_name(full, std::string(31, 'j')));
        EXPECT_FALSE(field_holds_name(full, std::string(30, 'J')));
        EXPECT_FALSE(field_holds_name(full, std::string(32, 'J')));
        // The text ends after JOHN SMITH; the 8 letters and 12 X behind the zero byte are
        // leftovers that fill the field to 31.
        const std::string tail =
            std::string("JOHN SMITH\0SMITHERS", 19) + std::string(12, 'X');
        EXPECT_TRUE(field_holds_name(tail, "john smith"));
        EXPECT_FALSE(field_holds_name(tail, "JOHN SMITH SMITHERS"));
        // A searched name that carries its own zero byte is 11 long and differs from the field's
        // 10 characters.
        EXPECT_FALSE(field_holds_name(tail, std::string("JOHN SMITH\0", 11)));
}

} // namespace
