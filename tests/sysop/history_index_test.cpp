#include "sysop/history_index.h"

#include "platform/dos/record_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

HistoryRecord named(const std::string& name, std::int32_t last_change)
{
        HistoryRecord record;
        platform::set_field_text(record.name, name);
        record.last_change = last_change;
        return record;
}

// Found as the run finds the caller's record: names matched without regard
// to the case of letters, whole, the first of a name in file order. Enough
// records that the table grows several times on the way.
TEST(HistoryIndex, FindsTheFirstRecordOfANameAsTheRunDoes)
{
        HistoryIndex index;
        EXPECT_EQ(index.find("JOHN SMITH"), nullptr);
        EXPECT_EQ(index.find("JOHN SMITH", index.sought("JOHN SMITH")),
                  nullptr);
        index.add(named("JOHN SMITHERS", 1));
        index.add(named("John Smith", 2));
        index.add(named("JOHN SMITH", 3));
        for (int i = 0; i < 5000; ++i)
                index.add(named("USER NUMBER " + std::to_string(i), 100 + i));
        HistoryRecord full_name = named("", 4);
        full_name.name.fill('X');
        index.add(full_name);

        const struct
        {
                const char* name;
                std::int32_t last_change; // 0: none found
        } cases[] = {
            {"JOHN SMITH",       2   },
            {"john smith",       2   },
            {"JOHN SMITHERS",    1   },
            {"JOHN SMIT",        0   },
            {"USER NUMBER 0",    100 },
            {"user number 4999", 5099},
            {"USER NUMBER 5000", 0   },
            {"",                 0   },
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.name);
                const HistoryRecord* found = index.find(c.name);
                EXPECT_EQ(found ? found->last_change : 0, c.last_change);
                // Begun rows ahead, the lookup finds the same.
                const HistoryIndex::Sought sought = index.sought(c.name);
                EXPECT_EQ(index.find(c.name, sought), found);
        }
        // A name of 31 characters fills the field without a terminator.
        const HistoryRecord* full = index.find(std::string(31, 'x'));
        ASSERT_NE(full, nullptr);
        EXPECT_EQ(full->last_change, 4);
}

// Room made ahead, before and among the records, moves none of them.
TEST(HistoryIndex, FindsTheSameWithRoomMadeAhead)
{
        HistoryIndex index;
        index.add(named("JOHN SMITH", 1));
        index.reserve(3000);
        for (int i = 0; i < 5000; ++i)
                index.add(named("USER NUMBER " + std::to_string(i), 100 + i));
        index.reserve(10);
        index.add(named("john smith", 2));
        const HistoryRecord* first = index.find("John Smith");
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->last_change, 1);
        for (int i : {0, 2999, 3000, 4999}) {
                const HistoryRecord* found =
                    index.find("USER NUMBER " + std::to_string(i));
                ASSERT_NE(found, nullptr);
                EXPECT_EQ(found->last_change, 100 + i);
        }
}

} // namespace
