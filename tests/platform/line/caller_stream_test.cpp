/*
 * Runs a CallerStream over real descriptors and checks what reaches the far end, what is read back
 * and which LineFault is reported. The fixture opens a new pty for each test and closes it
 * afterwards; the tests that use telnet, or that drop the line under a large write, name one end
 * of a socket pair as "fd:N" instead. Output is buffered inside the line, so a test flushes, waits
 * for input or lets the line go out of scope before it reads the other end.
 */
#include "platform/line/caller_stream.h"

#include "fakes/read_bytes.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace {

using platform::CallerStream;
using platform::LineFault;

// A plain line, and one that speaks telnet.
const platform::LineSettings plain;
const platform::LineSettings telnet{300, true};

// Takes ints because a braced 255 does not fit a signed char and would be refused as a narrowing
// conversion; the cast then makes it the byte FFh.
std::string bytes(std::initializer_list<int> values)
{
        std::string out;
        for (const int v : values)
                out += static_cast<char>(v);
        return out;
}

using fakes::read_bytes;

// Waits for the line and reads what the caller typed until `count`
// characters came.
std::string typed(CallerStream& line, std::size_t count)
{
        std::string got;
        // The bound of 50 rounds makes a missing character end in a failed comparison and not in
        // an endless loop. Each round takes everything that is ready, so the result can be longer
        // than `count`, and surplus characters show up too.
        for (int tries = 0; got.size() < count && tries < 50; ++tries) {
                line.wait_for_input(true, -1, 100);
                for (int byte; (byte = line.read_byte()) >= 0;)
                        got += static_cast<char>(byte);
        }
        return got;
}

class CallerStreamTest : public ::testing::Test
{
protected:
        void SetUp() override
        {
                char name[256];
                // The line under test opens the terminal by its name, while the fixture keeps its
                // own slave descriptor. The terminal therefore still has an open end when that
                // line is gone and the master is being read.
                ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr),
                          0);
                pty_path = name;
        }
        void TearDown() override
        {
                // HangUp closes the master itself and leaves -1 here; closing the old number twice
                // could hit a descriptor opened since.
                if (master >= 0)
                        ::close(master);
                ::close(slave);
        }

        int master = -1;
        int slave  = -1;
        std::string pty_path;
};

TEST_F(CallerStreamTest, LineIsOpenedAtItsFirstUse)
{
        int pair[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        {
                CallerStream line("fd:" + std::to_string(pair[0]), telnet);
                // Waiting for a local caller's keys and a flush leave the
                // line alone: telnet's opening is not sent.
                line.wait_for_input(false, -1, 0);
                line.flush();
                pollfd p{pair[1], POLLIN, 0};
                EXPECT_EQ(::poll(&p, 1, 0), 0);
                // Asking for the fault is the use that opens the line, so the offers can be
                // expected only after it and the next flush.
                EXPECT_EQ(line.fault(), LineFault::none);
                line.flush();
                // Four commands of three bytes each: the offers to echo, to suppress go-ahead and
                // to send binary, then the request that the client send binary.
                EXPECT_EQ(read_bytes(pair[1], 12),
                          bytes({255, 251, 1, 255, 251, 3, 255, 251, 0, 255,
                                 253, 0}));
        }
        ::close(pair[0]);
        ::close(pair[1]);
}

TEST_F(CallerStreamTest, ALineThatCannotBeOpenedIsNamed)
{
        CallerStream line("/nonexistent/ttyS7", plain);
        EXPECT_EQ(line.fault(), LineFault::cannot_open);
        EXPECT_EQ(line.name(), "/nonexistent/ttyS7");
        // A line that cannot be opened takes nothing and gives nothing.
        line.write("x");
        EXPECT_EQ(line.read_byte(), -1);
}

TEST_F(CallerStreamTest, BytesOfThePty)
{
        CallerStream line(pty_path, plain);
        EXPECT_EQ(line.fault(), LineFault::none);
        // A pty by default turns a newline into CR LF on output. Three unchanged bytes show that
        // the line has switched this off.
        line.write("AB\n");
        line.flush();
        EXPECT_EQ(read_bytes(master, 3), "AB\n");

        // No newline follows, so a terminal still gathering whole lines would hand over nothing.
        // FFh has to come back as 255: as -1 it would read as "no input" and end the loop in
        // typed().
        ASSERT_EQ(::write(master, "xy\xff", 3), 3);
        EXPECT_EQ(typed(line, 3), "xy\xff");
        EXPECT_EQ(line.read_byte(), -1);
        EXPECT_EQ(line.fault(), LineFault::none);
}

TEST_F(CallerStreamTest, WaitSendsWhatIsBuffered)
{
        CallerStream line(pty_path, plain);
        line.write("prompt:");
        // There is no flush here: the wait itself has to send the prompt, even with a time of 0.
        line.wait_for_input(true, -1, 0);
        EXPECT_EQ(read_bytes(master, 7), "prompt:");
}

TEST_F(CallerStreamTest, EverythingLeavesInOrderWhenItEnds)
{
        std::string text;
        for (int i = 0; i < 3000; ++i)
                text += std::to_string(i) + "\n";
        std::string got;
        // The text is 13,890 bytes, which may be more than the pty holds unread, so it is read
        // while the line is still writing.
        std::thread reader([&] { got = read_bytes(master, text.size()); });
        {
                // Nothing flushes the line; its destructor has to send what is left when this
                // block ends.
                CallerStream line(pty_path, plain);
                for (const char c : text)
                        line.write(std::string_view(&c, 1));
        }
        reader.join();
        EXPECT_EQ(got, text);
}

TEST_F(CallerStreamTest, HangUp)
{
        CallerStream line(pty_path, plain);
        line.write("hello");
        line.flush();
        // Taking the greeting first proves that the line is open and working before the master
        // goes away.
        ASSERT_EQ(read_bytes(master, 5), "hello");
        ::close(master);
        master = -1;
        for (int tries = 0; tries < 50 && line.fault() == LineFault::none;
             ++tries)
                line.wait_for_input(true, -1, 100);
        EXPECT_EQ(line.fault(), LineFault::dropped);
        EXPECT_EQ(line.read_byte(), -1);
}

TEST_F(CallerStreamTest, BytesThatCameBeforeTheDropAreStillRead)
{
        int pair[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        CallerStream line("fd:" + std::to_string(pair[0]), plain);
        ASSERT_EQ(line.fault(), LineFault::none);
        ASSERT_EQ(::write(pair[1], "ab", 2), 2);
        // Brings "ab" into the line while the other end is still open; the reads further down are
        // served from what was kept.
        line.wait_for_input(true, -1, 5000);
        ::close(pair[1]);
        // A block of output to the closed socket fails: the line drops.
        line.write(std::string(128 * 1024, 'x'));
        // The echo of what was typed still goes nowhere, but it goes.
        EXPECT_EQ(line.fault(), LineFault::none);
        EXPECT_EQ(line.read_byte(), 'a');
        EXPECT_EQ(line.read_byte(), 'b');
        EXPECT_EQ(line.read_byte(), -1);
        // The drop is reported only once both kept characters have been taken, so a caller's last
        // keys are not lost to it.
        EXPECT_EQ(line.fault(), LineFault::dropped);
        ::close(pair[0]);
}

TEST_F(CallerStreamTest, Telnet)
{
        int pair[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        {
                CallerStream line("fd:" + std::to_string(pair[0]), telnet);
                line.write("a\xff\n");
                line.flush();
                const std::string opening =
                    bytes({255, 251, 1, 255, 251, 3, 255, 251, 0, 255, 253, 0});
                // FFh is doubled on the wire, so three characters become four bytes after the
                // opening's 12.
                EXPECT_EQ(read_bytes(pair[1], opening.size() + 4),
                          opening + "a\xff\xff\n");

                const std::string client =
                    bytes({255, 253, 1, 'p', 'w', '\r', '\n', 255, 253, 24, 'x',
                           '\r', 0, 255, 255});
                ASSERT_EQ(::write(pair[1], client.data(), client.size()),
                          static_cast<ssize_t>(client.size()));
                // The 15 bytes sent hold six characters: CR LF and CR NUL each give one CR, FFh
                // FFh gives one FFh, and the two commands give none.
                EXPECT_EQ(typed(line, 6), "pw\rx\r\xff");
                // Sends any answer still buffered. Only the request for option 24 gets one, a
                // refusal; the request for option 1 merely accepts an offer from the opening.
                line.wait_for_input(true, -1, 0);
                EXPECT_EQ(read_bytes(pair[1], 3), bytes({255, 252, 24}));
        }
        ::close(pair[0]);
        ::close(pair[1]);
}

} // namespace
