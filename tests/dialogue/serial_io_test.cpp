#include "dialogue/serial_io.h"

#include "dialogue_fixture.h"
#include "services/run_state.h"

#include <optional>

namespace dialogue_test {
namespace {

constexpr std::uint16_t DATA   = 0x2F8;
constexpr std::uint16_t STATUS = 0x2FD;

using SerialIoTest = DialogueTest;

TEST_F(SerialIoTest, LocalCallerNeverTouchesTheUart)
{
        make_local();
        line.typed = "A";
        EXPECT_EQ(uart_data_ready(), 0);
        EXPECT_EQ(uart_tx_empty(), 0);
        EXPECT_EQ(uart_read_data(), 0xFF);
        EXPECT_EQ(line_get_char(), -1);
        line_put_char('X');
        line_put_string("Hello\n");
        show_text("Seen locally\n");
        flush_line();
        EXPECT_FALSE(line.touched());
        EXPECT_EQ(line.flushes, 0);
        EXPECT_EQ(console.stdout_bytes, "Seen locally\n");
}

TEST_F(SerialIoTest, BytesOnTheLine)
{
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
                        line_put_string(c.text);
                else
                        line_put_char(c.text[0]);
                EXPECT_EQ(line.sent, c.line);
        }
}

TEST_F(SerialIoTest, EveryByteWaitsForTheTransmitter)
{
        line.busy_reads_per_byte = 2;
        line_put_string("A\n");
        ASSERT_EQ(line.sent, "A\n\r\r");
        // Before each of the four writes: two busy status reads, then one
        // that shows the transmitter empty, and no other access.
        ASSERT_EQ(line.accesses.size(), 4u * 4u);
        for (std::size_t i = 0; i < line.accesses.size(); i += 4) {
                SCOPED_TRACE(i / 4);
                for (std::size_t k = 0; k < 3; ++k) {
                        const auto& read = line.accesses[i + k];
                        EXPECT_FALSE(read.write);
                        EXPECT_EQ(read.port, STATUS);
                        EXPECT_EQ((read.value & 0x20) != 0, k == 2);
                }
                EXPECT_TRUE(line.accesses[i + 3].write);
                EXPECT_EQ(line.accesses[i + 3].port, DATA);
        }
}

TEST_F(SerialIoTest, ReceiveBufferIsReadOnlyWhenAByteIsReady)
{
        EXPECT_EQ(line_get_char(), -1);
        ASSERT_EQ(line.accesses.size(), 1u);
        EXPECT_EQ(line.accesses[0].port, STATUS);

        line.typed = "\xFF"
                     "a";
        EXPECT_EQ(line_get_char(), 255);
        EXPECT_EQ(line_get_char(), 'a');
        EXPECT_EQ(line_get_char(), -1);
        for (std::size_t i = 0; i < line.accesses.size(); ++i) {
                if (line.accesses[i].port != DATA)
                        continue;
                SCOPED_TRACE(i);
                ASSERT_GT(i, 0u);
                EXPECT_EQ(line.accesses[i - 1].port, STATUS);
                EXPECT_NE(line.accesses[i - 1].value & 0x01, 0);
        }
        EXPECT_EQ(uart_data_ready(), 0);
        line.typed = "z";
        EXPECT_EQ(uart_data_ready(), 1);
        EXPECT_EQ(uart_tx_empty(), 0x20);
}

TEST_F(SerialIoTest, LocalKeysForBothKindsOfCaller)
{
        for (const bool local : {false, true}) {
                SCOPED_TRACE(local ? "local" : "remote");
                run_state.is_local = local ? 1 : 0;
                console.push_keys({0x1E61, 0x4800});
                EXPECT_EQ(local_get_key(), 'a');
                EXPECT_EQ(local_get_key(), 0);
                EXPECT_EQ(local_get_key(), 0x48);
                EXPECT_EQ(local_get_key(), -1);
        }
        EXPECT_FALSE(line.touched());
}

TEST_F(SerialIoTest, ShowTextGoesToTheScreenAndTheLine)
{
        show_text("One\nTwo");
        EXPECT_EQ(console.stdout_bytes, "One\nTwo");
        EXPECT_EQ(line.sent, "One\n\r\rTwo");
        flush_line();
        EXPECT_EQ(line.flushes, 1);
}

TEST_F(SerialIoTest, ALineThatCannotBeOpenedTakesNothingAndIsNamed)
{
        line.cannot_open = true;
        line_put_char('A');
        line_put_string("BC\n");
        EXPECT_EQ(line_get_char(), -1);
        EXPECT_TRUE(line.sent.empty());
        const std::optional<CallerGone> gone = line_gone();
        ASSERT_TRUE(gone);
        EXPECT_EQ(gone->why, CallerGone::Why::line_not_opened);
        EXPECT_EQ(gone->text, "/dev/ttyFAKE");
}

TEST_F(SerialIoTest, ADroppedLineTakesNothingAndIsGone)
{
        line.hang_up_when_read = true;
        line.typed             = "x";
        EXPECT_FALSE(line_gone());
        // The byte that arrived before the hang-up is still read.
        EXPECT_EQ(line_get_char(), 'x');
        EXPECT_EQ(line_get_char(), -1);
        line_put_string("gone");
        EXPECT_TRUE(line.sent.empty());
        const std::optional<CallerGone> gone = line_gone();
        ASSERT_TRUE(gone);
        EXPECT_EQ(gone->why, CallerGone::Why::went_away);
        EXPECT_EQ(gone->text, "*ERROR* Caller Connection Lost");
}

TEST_F(SerialIoTest, AWorkingLineAndALocalCallerAreNeverGone)
{
        line.typed = "x";
        EXPECT_FALSE(line_gone());
        make_local();
        line.cannot_open = true;
        EXPECT_FALSE(line_gone());
        EXPECT_EQ(line.accesses.size(), 1u); // the remote caller's status
}

} // namespace
} // namespace dialogue_test
