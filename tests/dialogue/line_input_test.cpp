#include "dialogue/line_input.h"

#include "dialogue_fixture.h"
#include "startup/run_state.h"

namespace dialogue_test {
namespace {

using LineInputTest = DialogueTest;

std::string stars(std::size_t count)
{
        return std::string(count, '*');
}

TEST_F(LineInputTest, ReadLine)
{
        const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";
        const struct
        {
                const char* name;
                bool local;
                std::string from_line;
                std::vector<int> keys; // BIOS key codes
                std::string text;
                std::string on_line;
                std::string on_screen;
        } cases[] = {
            {"four letters from the line",
             false,                                          "abcd\r",
             {},
             "ABCD",                                                                                                         stars(4) + "\n\r\r",
             stars(4) + "\n\r"                                                                                                                                                            },
            {"four letters from the keyboard",
             false,                                          "",
             {0x1E61, 0x3062, 0x2E63, 0x2064, 0x1C0D},
             "ABCD",                                                                                                         stars(4) + "\n\r\r",
             stars(4) + "\n\r"                                                                                                                                                            },
            {"Enter on an empty line",                false, "\r",                  {},         "",                          "\n\r\r",                                "\n\r"              },
            {"BS on an empty line",
             false,                                          "\bab\r",
             {},
             "AB",                                                                                                           stars(2) + "\n\r\r",
             stars(2) + "\n\r"                                                                                                                                                            },
            {"BS removes the last characters",
             false,                                          "abc\b\bd\r",
             {},
             "AD",                                                                                                           stars(3) + "\b\b" + stars(1) + "\n\r\r",
             stars(3) + "\b \b\b \b" + stars(1) + "\n\r"                                                                                                                                  },
            {"the 21st character is dropped",
             false,                                          alphabet.substr(0,     22) + "\r",
             {},
             "ABCDEFGHIJKLMNOPQRST",                                                                                                                                  stars(20) + "\n\r\r",
             stars(20) + "\n\r"},
            {"BS after the limit removes the 20th",
             false,        alphabet.substr(0,                                                                 21) + "\bz\r",
             {},
             "ABCDEFGHIJKLMNOPQRSZ",                                                                                                                                                      stars(20) + "\b" + stars(1) + "\n\r\r",
             stars(20) + "\b \b" + stars(1) + "\n\r"},
            {"a zero byte ends the text",
             false,      std::string("ab\0cd\r", 6),
             {},
             "AB",                                                                                                                  stars(5) + "\n\r\r",
             stars(5) + "\n\r"},
            {"an extended key is two characters",
             false,                              "",
             {0x1E61, 0x4800, 0x3062, 0x1C0D},
             "A",                                                                                                          stars(4) + "\n\r\r",
             stars(4) + "\n\r"                                                                                                                                             },
            {"control bytes, Esc and DEL are characters",
             false,                              "\x1b\x7f\x01x\r",
             {},
             "\x1b\x7f\x01X",                                                                                                          stars(4) + "\n\r\r",
             stars(4) + "\n\r"                                                                                                                                                                           },
            {"the line first, the sysop's keys between",
             false,                              "ac",
             {0x3062, 0x1C0D},
             "ACB",                                                                                                          stars(3) + "\n\r\r",
             stars(3) + "\n\r"                                                                                                                                                             },
            {"a local caller types on the keyboard only",
             true,                              "",
             {0x1E61, 0x3062, 0x1C0D},
             "AB",                                                                                                           "",
             stars(2) + "\n\r"                                                                                                                                                     },
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.name);
                fakes::FakeUart fresh;
                console.stdout_bytes.clear();
                run_state.is_local = c.local ? 1 : 0;
                fresh.typed        = c.from_line;
                console.keys.assign(c.keys.begin(), c.keys.end());
                LineBuffer buffer;
                buffer.fill('#');
                read_line(buffer);
                EXPECT_EQ(std::string(buffer.data()), c.text);
                EXPECT_EQ(fresh.sent, c.on_line);
                EXPECT_EQ(console.stdout_bytes, c.on_screen);
                EXPECT_EQ(fresh.touched(), !c.local);
        }
}

TEST_F(LineInputTest, EachCallStartsAnEmptyLine)
{
        line.typed = "secret\rab\r";
        LineBuffer buffer;
        read_line(buffer);
        read_line(buffer);
        EXPECT_EQ(std::string(buffer.data()), "AB");
}

} // namespace
} // namespace dialogue_test
