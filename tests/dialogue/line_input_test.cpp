#include "dialogue/line_input.h"

#include "dialogue_fixture.h"

#include <optional>

namespace dialogue_test {
namespace {

using LineInputTest = DialogueTest;

std::string stars(std::size_t count)
{
        return std::string(count, '*');
}

const std::string ERASED = "\b \b";
// Enter as the line and the local screen show it.
const std::string LINE_ENTER   = "\n\r\r";
const std::string SCREEN_ENTER = "\n\r";

// The caller's bytes, the sysop's keys, the text stored and the echo. The
// echo is the same on the line and the local screen but for Enter.
TEST_F(LineInputTest, ReadLine)
{
        const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";
        // clang-format off
        const struct
        {
                const char* name;
                bool local;
                std::string from_line;
                std::vector<int> keys; // BIOS key codes
                std::string text;
                std::string echo; // without the Enter
        } cases[] = {
            {"four letters from the line", false, "abcd\r", {},
             "ABCD", stars(4)},
            {"four letters from the keyboard", false, "",
             {0x1E61, 0x3062, 0x2E63, 0x2064, 0x1C0D}, "ABCD", stars(4)},
            {"Enter on an empty line", false, "\r", {}, "", ""},
            {"a bare LF is Enter", false, "abcd\n", {}, "ABCD", stars(4)},
            {"DEL is Backspace", false, "abcdX\x7f" "e\r", {},
             "ABCDE", stars(5) + ERASED + stars(1)},
            {"BS is Backspace", false, "abc\b\bd\r", {},
             "AD", stars(3) + ERASED + ERASED + stars(1)},
            {"Backspace from the keyboard", false, "", {0x1E61, 0x0E08, 0x3062, 0x1C0D},
             "B", stars(1) + ERASED + stars(1)},
            {"Backspace on an empty line", false, "\x7f\bab\r", {},
             "AB", stars(2)},
            {"control bytes, Esc and FFh are dropped", false,
             std::string("\x1b\x01" "a\xff\x1f\x00\tb\x03\x04\x1c\r", 13), {},
             "AB", stars(2)},
            {"cursor and function keys from the line are dropped whole",
             false, "ab\x1b[A\x1b[Dcd\x1bOP\r", {}, "ABCD", stars(4)},
            {"CSI with parameters and intermediates", false,
             "a\x1b[1;5A\x1b[3~\x1b[?25 qb\x1b[200~\r", {}, "AB", stars(2)},
            {"SS3 takes one byte after Esc O", false, "\x1bOpa\x1bO1b\r", {},
             "AB", stars(2)},
            {"Esc before another byte is the Esc alone", false,
             "\x1bxa\x1b\x1b[Bb\x1b" "c\r", {}, "XABC", stars(4)},
            {"a byte out of place ends a CSI and counts", false,
             "\x1b[1\x01" "a\x1b[ 5b\r", {}, "A5B", stars(3)},
            {"Enter inside an unfinished CSI ends the line", false,
             "ab\x1b[12\r", {}, "AB", stars(2)},
            {"Enter right after Esc O ends the line", false, "ab\x1bO\r", {},
             "AB", stars(2)},
            {"Enter right after Esc ends the line", false, "ab\x1b\r", {},
             "AB", stars(2)},
            {"the keyboard's Esc and brackets are keys", false, "",
             {0x011B, 0x1A5B, 0x1E61, 0x1C0D}, "[A", stars(2)},
            {"bytes 80h to FEh are stored", false, "\x80\xfe\xe1z\r", {},
             "\x80\xfe\xe1Z", stars(4)},
            {"a key without a character is dropped", false, "",
             {0x1E61, 0x4800, 0x011B, 0x3B00, 0x3062, 0x1C0D}, "AB", stars(2)},
            {"the 21st character is dropped", false,
             alphabet.substr(0, 22) + "\r", {}, "ABCDEFGHIJKLMNOPQRST", stars(20)},
            {"Backspace after the limit removes the 20th", false,
             alphabet.substr(0, 21) + "\bz\r", {}, "ABCDEFGHIJKLMNOPQRSZ",
             stars(20) + ERASED + stars(1)},
            {"the line first, the sysop's keys between", false, "ac",
             {0x3062, 0x1C0D}, "ACB", stars(3)},
            {"a local caller types on the keyboard only", true, "",
             {0x1E61, 0x3062, 0x1C0D}, "AB", stars(2)},
        };
        // clang-format on
        for (const auto& c : cases) {
                SCOPED_TRACE(c.name);
                fakes::FakeLine fresh;
                console.stdout_bytes.clear();
                remote      = !c.local;
                fresh.typed = c.from_line;
                console.keys.assign(c.keys.begin(), c.keys.end());
                LineBuffer buffer;
                buffer.fill('#');
                EXPECT_FALSE(read_line(caller_on(fresh), buffer, "P:"));
                EXPECT_EQ(std::string(buffer.data()), c.text);
                EXPECT_EQ(fresh.sent,
                          c.local ? "" : "P:" + c.echo + LINE_ENTER);
                EXPECT_EQ(console.stdout_bytes, "P:" + c.echo + SCREEN_ENTER);
                EXPECT_EQ(fresh.touched(), !c.local);
        }
}

// However a client ends a line, each Enter ends one entry, also when its
// second byte arrives after the first ended the entry; an escape sequence
// that an Enter cut is over, so the next entry's first byte is no final
// byte of it.
TEST_F(LineInputTest, OneEntryPerEnter)
{
        const struct
        {
                std::string from_line;
                std::vector<std::string> entries;
        } cases[] = {
            {"abcd\r\nefgh\r\n", {"ABCD", "EFGH"}},
            {"abcd\n\refgh\n\r", {"ABCD", "EFGH"}},
            {std::string("ab\r\0cd\r\0", 8), {"AB", "CD"}},
            {"abcd\n\nefgh\n", {"ABCD", "", "EFGH"}},
            {"abcd\r\refgh\r", {"ABCD", "", "EFGH"}},
            {"ab\x1b[1\rA\r", {"AB", "A"}},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(testing::PrintToString(c.from_line));
                fakes::FakeLine fresh;
                fresh.typed = c.from_line;
                // One more entry shows that the last Enter was one, too.
                fresh.typed += "x\r";
                const DialogueLine on = caller_on(fresh);
                std::vector<std::string> entries;
                for (std::size_t i = 0; i <= c.entries.size(); ++i) {
                        LineBuffer buffer;
                        EXPECT_FALSE(read_line(on, buffer, ""));
                        entries.emplace_back(buffer.data());
                }
                std::vector<std::string> expected = c.entries;
                expected.emplace_back("X");
                EXPECT_EQ(entries, expected);
        }
}

// What one line was in the middle of when its talk ended is no part of the
// next line: neither the first byte of an Enter nor an escape sequence.
TEST_F(LineInputTest, ANewLineStartsWithNothingOfTheLastOne)
{
        const struct
        {
                std::string first_line; // ends in one entry
                bool first_hangs_up;    // the entry ends with the line
                std::string second_line;
                std::vector<std::string> entries; // of the second line
        } cases[] = {
            {"ab\r",     false, "\ncd\r", {"", "CD"}},
            {"ab\n",     false, "\rcd\r", {"", "CD"}},
            {"ab\x1b[1", true,  "A\r",    {"A"}     },
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(testing::PrintToString(c.first_line));
                fakes::FakeLine first;
                first.typed             = c.first_line;
                first.hang_up_when_read = c.first_hangs_up;
                LineBuffer buffer;
                EXPECT_EQ(read_line(caller_on(first), buffer, "").has_value(),
                          c.first_hangs_up);

                fakes::FakeLine second;
                second.typed          = c.second_line;
                const DialogueLine on = caller_on(second);
                std::vector<std::string> entries;
                for (std::size_t i = 0; i < c.entries.size(); ++i) {
                        EXPECT_FALSE(read_line(on, buffer, ""));
                        entries.emplace_back(buffer.data());
                }
                EXPECT_EQ(entries, c.entries);
        }
}

// The warning keeps what was typed: the prompt comes again with its stars,
// and the entry goes on.
TEST_F(LineInputTest, AnIdleCallerIsWarnedAndGoesOn)
{
        limit_idle(90);
        line.typed = "ab";
        line.arrive_later("cd\r", 75'000);
        LineBuffer buffer;
        EXPECT_FALSE(read_line(caller(), buffer, "P:"));
        EXPECT_EQ(std::string(buffer.data()), "ABCD");
        EXPECT_EQ(line.sent,
                  "P:**\a\n\r\rAre You Still There?\n\r\rP:****" + LINE_ENTER);
        EXPECT_EQ(console.stdout_bytes,
                  "P:**\a\nAre You Still There?\nP:****" + SCREEN_ENTER);
}

// At the limit the caller is told goodbye in one line, sent before the
// entry ends, with a bounded wait.
TEST_F(LineInputTest, AnIdleCallerGetsOneLineOfGoodbye)
{
        limit_idle(4);
        line.typed = "ab";
        LineBuffer buffer;
        const std::optional<CallerGone> gone =
            read_line(caller(), buffer, "P:");
        ASSERT_TRUE(gone);
        EXPECT_EQ(gone->why, CallerGone::Why::idle);
        EXPECT_EQ(gone->text, "*ERROR* Caller Inactive For 4 Seconds");
        const std::string goodbye =
            "No Response, Goodbye. Your Password Was Not Changed.";
        EXPECT_EQ(line.sent,
                  "P:**\a\n\r\rAre You Still There?\n\r\rP:**\n\r\r" + goodbye +
                      "\n\r\r");
        EXPECT_EQ(console.stdout_bytes,
                  "P:**\a\nAre You Still There?\nP:**\n" + goodbye + "\n");
        EXPECT_EQ(line.last_flushes, 1);
        EXPECT_EQ(line.waited_ms, 4000);
}

TEST_F(LineInputTest, EachCallStartsAnEmptyLine)
{
        line.typed = "secret\rab\r";
        LineBuffer buffer;
        EXPECT_FALSE(read_line(caller(), buffer, ""));
        EXPECT_FALSE(read_line(caller(), buffer, ""));
        EXPECT_EQ(std::string(buffer.data()), "AB");
}

// An entry the caller left before Enter is no entry: the caller is gone.
TEST_F(LineInputTest, ACallerGoneBeforeEnterEndsTheEntry)
{
        line.hang_up_when_read = true;
        line.typed             = "abc";
        LineBuffer buffer;
        const std::optional<CallerGone> gone =
            read_line(caller(), buffer, "P:");
        ASSERT_TRUE(gone);
        EXPECT_EQ(gone->why, CallerGone::Why::line_lost);
        EXPECT_EQ(gone->text, "*ERROR* Caller Connection Lost");
        EXPECT_EQ(console.stdout_bytes, "P:***");
}

} // namespace
} // namespace dialogue_test
