#include "fakes/read_bytes.h"
#include "platform/uart_stand_in.h"

#include "platform/environment.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace {

using platform::LineFault;
using platform::UartStandIn;

constexpr std::uint16_t DATA   = 0x2F8;
// The status port lies 5 above the data port; the tests also touch DATA + 3 and DATA + 4, which
// must not reach the line.
constexpr std::uint16_t STATUS = 0x2FD;

std::string bytes(std::initializer_list<int> values)
{
        std::string out;
        for (const int v : values)
                out += static_cast<char>(v);
        return out;
}

using fakes::read_bytes;

void send_all(UartStandIn& uart, const std::string& text)
{
        for (const char c : text)
                uart.write_port(DATA, static_cast<std::uint8_t>(c));
}

// Waits for the line and reads what the caller typed until `count`
// characters came.
std::string typed(UartStandIn& uart, std::size_t count)
{
        std::string got;
        // Gives up after 50 waits, so a byte that never comes shows as a short string and not as a
        // hang. The inner loop drains whatever is ready, so more than `count` characters can come
        // back, which exposes surplus input.
        for (int tries = 0; got.size() < count && tries < 50; ++tries) {
                uart.wait_for_input(true, -1, 100);
                while (uart.read_port(STATUS) & platform::LSR_DATA_READY)
                        got += static_cast<char>(uart.read_port(DATA));
        }
        return got;
}

class UartStandInTest : public ::testing::Test
{
protected:
        void SetUp() override
        {
                char name[256];
                ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr),
                          0);
                pty_path = name;
                platform::set_env("ROTAKEY_LINE", pty_path);
                // Cleared so that values in the environment of whoever runs the tests cannot
                // change them.
                platform::set_env("ROTAKEY_TELNET", std::nullopt);
                platform::set_env("ROTAKEY_IDLE_SECONDS", std::nullopt);
        }
        void TearDown() override
        {
                platform::set_env("ROTAKEY_LINE", std::nullopt);
                platform::set_env("ROTAKEY_TELNET", std::nullopt);
                // HangUp closes the master itself and sets it to -1; closing the number twice
                // could hit a descriptor opened since.
                if (master >= 0)
                        ::close(master);
                ::close(slave);
        }

        int master = -1;
        int slave  = -1;
        std::string pty_path;
};

// The path cannot be opened, which makes the moment of opening visible: the fault stays none until
// something needs the line.
TEST_F(UartStandInTest, LineIsOpenedAtItsFirstUse)
{
        platform::set_env("ROTAKEY_LINE", "/nonexistent/ttyS7");
        UartStandIn uart;
        EXPECT_EQ(&platform::uart(), &uart);
        // Waiting for a local caller's keys and the ports that the system
        // never uses leave the line alone.
        uart.wait_for_input(false, -1, 0);
        EXPECT_EQ(uart.read_port(DATA + 3), 0xFF);
        uart.write_port(DATA + 4, 1);
        EXPECT_EQ(uart.fault(), LineFault::none);

        // Zero means neither input ready nor room to send, so a failed line also looks dead
        // through its ports.
        EXPECT_EQ(uart.read_port(STATUS), 0);
        EXPECT_EQ(uart.fault(), LineFault::cannot_open);
        EXPECT_EQ(uart.line_name(), "/nonexistent/ttyS7");
}

TEST_F(UartStandInTest, PortsOfThePty)
{
        UartStandIn uart;
        EXPECT_EQ(uart.read_port(STATUS), platform::LSR_TX_EMPTY);
        send_all(uart, "AB\n");
        uart.write_port(DATA + 3, 'x'); // the line control port: not the line
        uart.flush();
        EXPECT_EQ(read_bytes(master, 3), "AB\n");

        // No newline is sent: a terminal still gathering whole lines would hold these bytes back.
        ASSERT_EQ(::write(master, "xy\xff", 3), 3);
        EXPECT_EQ(typed(uart, 3), "xy\xff");
        EXPECT_EQ(uart.read_port(STATUS), platform::LSR_TX_EMPTY);
        EXPECT_EQ(uart.fault(), LineFault::none);
}

TEST_F(UartStandInTest, WaitSendsWhatIsBuffered)
{
        UartStandIn uart;
        send_all(uart, "prompt:");
        // The wait time is zero, so the prompt must leave even when no waiting is done.
        uart.wait_for_input(true, -1, 0);
        EXPECT_EQ(read_bytes(master, 7), "prompt:");
}

TEST_F(UartStandInTest, EverythingLeavesInOrderWhenItEnds)
{
        std::string text;
        for (int i = 0; i < 3000; ++i)
                text += std::to_string(i) + "\n";
        std::string got;
        // The text is 13890 bytes, which could fill the pty. The reader must run alongside, or the
        // sender might wait for room that nobody makes.
        std::thread reader([&] { got = read_bytes(master, text.size()); });
        {
                UartStandIn uart;
                send_all(uart, text);
        }
        // The thread writes `got`, so it may be compared only after the join.
        reader.join();
        EXPECT_EQ(got, text);
        // The stand-in is no longer installed: no line behind the ports.
        EXPECT_EQ(platform::uart().fault(), LineFault::cannot_open);
}

TEST_F(UartStandInTest, HangUp)
{
        UartStandIn uart;
        send_all(uart, "hello");
        // Proves that the line is open and working first, so that the fault below can only come
        // from the hang-up.
        uart.flush();
        ASSERT_EQ(read_bytes(master, 5), "hello");
        ::close(master);
        master = -1;
        for (int tries = 0; tries < 50 && uart.fault() == LineFault::none;
             ++tries) {
                uart.wait_for_input(true, -1, 100);
                uart.read_port(STATUS);
        }
        EXPECT_EQ(uart.fault(), LineFault::dropped);
        // A line that dropped takes no more bytes.
        EXPECT_EQ(uart.read_port(STATUS), 0);
}

TEST_F(UartStandInTest, BytesThatCameBeforeTheDropAreStillRead)
{
        int pair[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        // The form "fd:" and a number names a descriptor that is already open.
        platform::set_env("ROTAKEY_LINE", "fd:" + std::to_string(pair[0]));
        UartStandIn uart;
        ASSERT_EQ(uart.read_port(STATUS), platform::LSR_TX_EMPTY);
        ASSERT_EQ(::write(pair[1], "ab", 2), 2);
        uart.wait_for_input(true, -1, 5000);
        ASSERT_EQ(uart.read_port(STATUS),
                  platform::LSR_DATA_READY | platform::LSR_TX_EMPTY);
        ::close(pair[1]);
        // A block of output to the closed socket fails: the line drops.
        send_all(uart, std::string(128 * 1024, 'x'));
        // The failed write is held back as a fault while "ab" waits to be read; it shows only once
        // both characters are taken.
        EXPECT_EQ(uart.fault(), LineFault::none);
        // The echo of what was typed still goes nowhere, but it goes.
        EXPECT_EQ(uart.read_port(STATUS),
                  platform::LSR_DATA_READY | platform::LSR_TX_EMPTY);
        EXPECT_EQ(uart.read_port(DATA), 'a');
        EXPECT_EQ(uart.read_port(DATA), 'b');
        EXPECT_EQ(uart.read_port(STATUS), 0);
        EXPECT_EQ(uart.fault(), LineFault::dropped);
        ::close(pair[0]);
}

TEST_F(UartStandInTest, Telnet)
{
        int pair[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        platform::set_env("ROTAKEY_LINE", "fd:" + std::to_string(pair[0]));
        platform::set_env("ROTAKEY_TELNET", "1");
        {
                UartStandIn uart;
                // Three characters become four on the wire, as FFh is doubled, and the opening
                // goes out ahead of them.
                send_all(uart, "a\xff\n");
                uart.flush();
                const std::string opening =
                    bytes({255, 251, 1, 255, 251, 3, 255, 251, 0, 255, 253, 0});
                EXPECT_EQ(read_bytes(pair[1], opening.size() + 4),
                          opening + "a\xff\xff\n");

                // DO 1 accepts an offer and needs no answer, while DO 24 is refused. CR LF and CR
                // NUL each shrink to CR and the doubled FFh to one, which leaves six typed
                // characters.
                const std::string client =
                    bytes({255, 253, 1, 'p', 'w', '\r', '\n', 255, 253, 24, 'x',
                           '\r', 0, 255, 255});
                ASSERT_EQ(::write(pair[1], client.data(), client.size()),
                          static_cast<ssize_t>(client.size()));
                EXPECT_EQ(typed(uart, 6), "pw\rx\r\xff");
                // The refusal arose while reading and may still be buffered; the wait sends it.
                uart.wait_for_input(true, -1, 0);
                EXPECT_EQ(read_bytes(pair[1], 3), bytes({255, 252, 24}));
        }
        ::close(pair[0]);
        ::close(pair[1]);
}

} // namespace
