/*
 * Checks the byte level below the dialogue: single characters and strings to the line, bytes from
 * it, keys from the local keyboard, and the answer whether the caller is gone. The DialogueLine
 * passed to each call decides whether the line is used at all; for a local caller it is left
 * alone. The fake line records what was sent, flushed and used, so the tests can also show that
 * nothing happened.
 */
#include "dialogue/serial_io.h"

#include "dialogue_fixture.h"

#include <optional>

namespace dialogue_test {
namespace {

using SerialIoTest = DialogueTest;

TEST_F(SerialIoTest, LocalCallerNeverTouchesTheLine)
{
        make_local();
        line.typed = 'A';
        // A byte is waiting, yet the answer is -1, the same as for an empty line.
        EXPECT_EQ(line_get_char(caller()), -1);
        line_put_char(caller(), 'X');
        line_put_string(caller(), "Hello\n");
        show_text(caller(), "Seen locally\n");
        flush_line(caller());
        EXPECT_FALSE(line.touched());
        EXPECT_EQ(line.flushes, 0);
        // Hello is missing here because line_put_string writes to the line alone; only show_text
        // also writes to the screen.
        EXPECT_EQ(console.stdout_bytes, "Seen locally\n");
}

TEST_F(SerialIoTest, BytesOnTheLine)
{
        // LF becomes LF CR as a single byte but LF CR CR within a string, while CR passes
        // unchanged in both. So CR LF as a string is sent as four bytes. The text with a zero byte
        // is built with its length, or the literal would already end at AB.
        const struct
        {
                const char* name;
                std::string text;
                bool as_string;
                std::string line;
        } cases[] = {
            {"A LF B as a string", "A\nB", true, "A\n\r\rB"},
            {"LF as a byte", "\n", false, "\n\r"},
            {"CR as a byte", "\r", false, "\r"},
            {"FFh as a byte", "\xFF", false, "\xFF"},
            {"zero byte ends a string", std::string("AB\0C", 4), true, "AB"},
            {"two LF in a string", "\n\n", true, "\n\r\r\n\r\r"},
            {"CR LF in a string", "\r\n", true, "\r\n\r\r"},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.name);
                line.sent.clear();
                if (c.as_string)
                        line_put_string(caller(), c.text);
                else
                        line_put_char(caller(), c.text[0]);
                // Only the first character is sent as a byte, so those cases hold one character
                // each.
                EXPECT_EQ(line.sent, c.line);
        }
}

TEST_F(SerialIoTest, BytesFromTheLineComeOneAtATime)
{
        EXPECT_EQ(line_get_char(caller()), -1);
        // The literal is split because the a would otherwise be read as a further hex digit of the
        // escape. FFh must come back as 255; as a signed char it would be -1 and look like an
        // empty line.
        line.typed = "\xFF"
                     "a";
        EXPECT_EQ(line_get_char(caller()), 255);
        EXPECT_EQ(line_get_char(caller()), 'a');
        EXPECT_EQ(line_get_char(caller()), -1);
}

TEST_F(SerialIoTest, LocalKeysForBothKindsOfCaller)
{
        for (const bool local : {false, true}) {
                SCOPED_TRACE(local ? "local" : "remote");
                remote                = !local;
                const DialogueLine on = caller_on(line);
                // Two keys take three reads. 1E61h gives its low byte, the letter a. 4800h has a
                // zero low byte, so it gives 0 first and its high byte 48h on the next call.
                console.push_keys({0x1E61, 0x4800});
                EXPECT_EQ(local_get_key(on), 'a');
                EXPECT_EQ(local_get_key(on), 0);
                EXPECT_EQ(local_get_key(on), 0x48);
                EXPECT_EQ(local_get_key(on), -1);
        }
        EXPECT_FALSE(line.touched());
}

TEST_F(SerialIoTest, ShowTextGoesToTheScreenAndTheLine)
{
        show_text(caller(), "One\nTwo");
        EXPECT_EQ(console.stdout_bytes, "One\nTwo");
        EXPECT_EQ(line.sent, "One\n\r\rTwo");
        flush_line(caller());
        // The count is 1 after the explicit call, so show_text does not flush by itself.
        EXPECT_EQ(line.flushes, 1);
}

TEST_F(SerialIoTest, ALineThatCannotBeOpenedTakesNothingAndIsNamed)
{
        line.cannot_open = true;
        line_put_char(caller(), 'A');
        line_put_string(caller(), "BC\n");
        EXPECT_EQ(line_get_char(caller()), -1);
        EXPECT_TRUE(line.sent.empty());
        const std::optional<CallerGone> gone = line_gone(caller());
        ASSERT_TRUE(gone);
        EXPECT_EQ(gone->why, CallerGone::Why::line_not_opened);
        // For a line that was never opened the text is the device's name, not a finished error
        // message as for a lost line.
        EXPECT_EQ(gone->text, "/dev/ttyFAKE");
}

TEST_F(SerialIoTest, ADroppedLineTakesNothingAndIsGone)
{
        line.hang_up_when_read = true;
        line.typed             = 'x';
        // The hang-up counts only once the waiting byte has been read, so the caller is not gone
        // yet.
        EXPECT_FALSE(line_gone(caller()));
        // The byte that arrived before the hang-up is still read.
        EXPECT_EQ(line_get_char(caller()), 'x');
        EXPECT_EQ(line_get_char(caller()), -1);
        line_put_string(caller(), "gone");
        EXPECT_TRUE(line.sent.empty());
        const std::optional<CallerGone> gone = line_gone(caller());
        ASSERT_TRUE(gone);
        EXPECT_EQ(gone->why, CallerGone::Why::line_lost);
        EXPECT_EQ(gone->text, "*ERROR* Caller Connection Lost");
}

TEST_F(SerialIoTest, AWorkingLineAndALocalCallerAreNeverGone)
{
        line.typed = 'x';
        EXPECT_FALSE(line_gone(caller()));
        make_local();
        // This would make a remote caller gone. The local one is not, and the use count below
        // stays at 1 because the line is not even looked at.
        line.cannot_open = true;
        EXPECT_FALSE(line_gone(caller()));
        EXPECT_EQ(line.uses, 1); // the remote caller's look
}

} // namespace
} // namespace dialogue_test
