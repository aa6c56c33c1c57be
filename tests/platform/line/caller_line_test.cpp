/*
 * Runs the caller's line over real pseudo-terminals and socket pairs, with the test playing the
 * remote end. A line is opened either by device path or as "fd:N" for a descriptor handed over,
 * then bytes are passed both ways and the far end is closed, left unread or held. The tests also
 * pin down what must be left behind: a terminal gets its former settings back, and a descriptor
 * handed over stays open. The helper structs own the descriptors and close them when a test ends.
 */
#include "fakes/fake_environment.h"
#include "fakes/read_bytes.h"
#include "platform/dos/file_failure.h"
#include "platform/line/caller_line.h"
#include "platform/line/caught_signals.h"
#include "platform/process/environment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <optional>
#include <string>

namespace {

using platform::CallerLine;

// A pseudo-terminal; the test holds both ends.
struct Pty
{
        // Keeps the slave's device path as well, so that a test can have CallerLine open the
        // terminal by name while its own slave descriptor still reads the settings before, during
        // and after.
        Pty()
        {
                char name[256];
                EXPECT_EQ(::openpty(&master, &slave, name, nullptr, nullptr),
                          0);
                path = name;
        }
        ~Pty()
        {
                if (master >= 0)
                        ::close(master);
                ::close(slave);
        }
        void hang_up()
        {
                ::close(master);
                // Marks the master as closed, so the destructor does not close the same number
                // again, which by then could belong to another file.
                master = -1;
        }
        termios settings() const
        {
                termios t{};
                EXPECT_EQ(::tcgetattr(slave, &t), 0);
                return t;
        }
        int master = -1;
        int slave  = -1;
        std::string path;
};

// Two connected stream sockets: one end is handed to the line, the other acts as the caller. An
// end the test closes itself must be set to -1 so that the destructor skips it.
struct SocketPair
{
        SocketPair()
        {
                EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        }
        ~SocketPair()
        {
                for (const int fd : fds)
                        if (fd >= 0)
                                ::close(fd);
        }
        int fds[2] = {-1, -1};
};

using fakes::read_bytes;

// Collects what the line gives until `count` bytes came.
std::string receive(CallerLine& line, std::size_t count)
{
        std::string got;
        // Up to 500 waits of 10 ms bound this to about five seconds. If too little comes, the
        // short string is returned and the test's comparison fails instead of hanging.
        for (int tries = 0; got.size() < count && tries < 500; ++tries) {
                pollfd p{line.fd(), POLLIN, 0};
                ::poll(&p, 1, 10);
                EXPECT_TRUE(line.read_available(got));
        }
        return got;
}

std::string all_byte_values()
{
        std::string all;
        // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop
        // would never end.
        for (int b = 0; b < 256; ++b)
                all += static_cast<char>(b);
        return all;
}

// ROTAKEY_LINE names the line; unset or empty, the COM port's device does.
TEST(CallerLine, NamedLineOrTheComDevice)
{
        const fakes::FakeEnvironment environment;
        // Only the choice of the name is checked: "fd:3" comes back as written, whether or not
        // descriptor 3 is open.
        const struct
        {
                std::optional<std::string> rotakey_line;
                std::string name;
        } cases[] = {
            {std::nullopt,              "/dev/ttyS0"},
            {std::string(),             "/dev/ttyS0"},
            {std::string("fd:3"),       "fd:3"      },
            {std::string("/dev/pts/7"), "/dev/pts/7"},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.rotakey_line.value_or("unset"));
                platform::set_env("ROTAKEY_LINE", c.rotakey_line);
                EXPECT_EQ(platform::line_name("/dev/ttyS0"), c.name);
        }
}

TEST(CallerLine, NamesThatCannotBeOpened)
{
        // A valid, open descriptor that still has to be refused when handed over as "fd:N", since
        // it cannot be written and is no terminal, socket or pipe.
        const int read_only = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        const std::string handed =
            "not a descriptor open for reading and writing on a terminal, "
            "socket or pipe";
        // Each name, and why the line that tells of it says it failed.
        const struct
        {
                std::string name;
                std::string reason;
        } cases[] = {
            {"/nonexistent/ttyS9",              "No such file or directory"   },
            {"",                                "No such file or directory"   },
            {"/dev/null",                       "a device, but not a terminal"},
            {"/etc/passwd",                     "not a terminal device"       },
            {"fd:",                             handed                        },
            {"fd:x1",                           handed                        },
            {"fd:-1",                           handed                        },
            {"fd:99999",                        handed                        },
            {"fd:99999999999999999999",         handed                        },
            {"fd:" + std::to_string(read_only), handed                        },
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.name);
                const auto opened = CallerLine::open(c.name);
                EXPECT_FALSE(opened.has_value());
                const auto& failure = opened.failure();
                // An ASSERT, because the next check dereferences the optional.
                ASSERT_TRUE(failure.has_value());
                EXPECT_EQ(platform::failure_reason(*failure), c.reason);
        }
        ::close(read_only);
}

TEST(CallerLine, TerminalPassesRawBytesAndGetsItsSettingsBack)
{
        Pty pty;
        // A speed and data format of the host's, which must stay.
        termios host = pty.settings();
        ::cfsetispeed(&host, B2400);
        ::cfsetospeed(&host, B2400);
        // CSIZE is a mask of several bits, so the old size is cleared first; on Linux, CS8 | CS7
        // would still be CS8.
        host.c_cflag =
            (host.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS7 | PARENB;
        ASSERT_EQ(::tcsetattr(pty.slave, TCSANOW, &host), 0);
        // tcsetattr succeeds if it could make just some of the changes, so the settings are read
        // back and later checks compare with what the terminal really took.
        host = pty.settings();
        {
                // The inner scope ends the line's life before the settings are read again:
                // restoring them is the work of its destructor.
                auto line = CallerLine::open(pty.path);
                ASSERT_TRUE(line.has_value());
                const termios raw = pty.settings();
                EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
                EXPECT_EQ(raw.c_oflag & OPOST, 0u);
                EXPECT_EQ(raw.c_iflag &
                              (ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP),
                          0u);
                EXPECT_EQ(raw.c_cflag, host.c_cflag);
                EXPECT_EQ(::cfgetospeed(&raw), B2400);

                // Every byte value passes unchanged both ways: no CR/LF
                // translation, no flow control, no signal characters.
                const std::string all = all_byte_values();
                // Sent only after the open has made the terminal raw. Under usual settings 0x0D
                // would arrive as 0x0A and 0x03 would be taken as the interrupt character.
                ASSERT_EQ(::write(pty.master, all.data(), all.size()),
                          static_cast<ssize_t>(all.size()));
                EXPECT_EQ(receive(*line, all.size()), all);
                EXPECT_TRUE(line->write_all(all, -1));
                EXPECT_EQ(read_bytes(pty.master, all.size()), all);
        }
        const termios after = pty.settings();
        EXPECT_EQ(after.c_lflag, host.c_lflag);
        EXPECT_EQ(after.c_iflag, host.c_iflag);
        EXPECT_EQ(after.c_oflag, host.c_oflag);
        EXPECT_EQ(after.c_cflag, host.c_cflag);
}

TEST(CallerLine, HandedOverTerminalStaysOpen)
{
        Pty pty;
        const termios before = pty.settings();
        {
                // The line borrows this descriptor: it may change the terminal's settings while it
                // lives, but must put them back and leave the closing to Pty.
                auto line = CallerLine::open("fd:" + std::to_string(pty.slave));
                ASSERT_TRUE(line.has_value());
                EXPECT_EQ(line->fd(), pty.slave);
                EXPECT_EQ(pty.settings().c_lflag & ICANON, 0u);
        }
        // F_GETFD fails on a closed descriptor, so any other result shows that the line did not
        // close it.
        EXPECT_NE(::fcntl(pty.slave, F_GETFD), -1);
        EXPECT_EQ(pty.settings().c_lflag, before.c_lflag);
}

TEST(CallerLine, HandedOverSocket)
{
        SocketPair pair;
        auto line = CallerLine::open("fd:" + std::to_string(pair.fds[0]));
        ASSERT_TRUE(line.has_value());
        ASSERT_EQ(::write(pair.fds[1], "hi\r", 3), 3);
        EXPECT_EQ(receive(*line, 3), "hi\r");
        EXPECT_TRUE(line->write_all("ok\xff", -1));
        EXPECT_EQ(read_bytes(pair.fds[1], 3), "ok\xff");

        // What came before the caller closed is still read, then the end.
        ASSERT_EQ(::write(pair.fds[1], "bye", 3), 3);
        ::close(pair.fds[1]);
        pair.fds[1] = -1;
        std::string got;
        // Data and the end are told apart over two calls: the first gives "bye" and true, and only
        // the next, with nothing left, gives false.
        EXPECT_TRUE(line->read_available(got));
        EXPECT_EQ(got, "bye");
        EXPECT_FALSE(line->read_available(got));
        // A write to a closed socket fails instead of raising SIGPIPE.
        EXPECT_FALSE(line->write_all("more", -1));
}

TEST(CallerLine, HangUpOfATerminal)
{
        Pty pty;
        auto line = CallerLine::open(pty.path);
        ASSERT_TRUE(line.has_value());
        std::string got;
        // True with no bytes means the line is quiet but still up; false is kept for a line that
        // has ended. The call must also return at once, as nothing was sent.
        EXPECT_TRUE(line->read_available(got));
        EXPECT_TRUE(got.empty());
        pty.hang_up();
        EXPECT_FALSE(line->read_available(got));
        EXPECT_FALSE(line->write_all("x", -1));
}

TEST(CallerLine, LineThatTakesNothingStalls)
{
        SocketPair pair;
        auto line = CallerLine::open("fd:" + std::to_string(pair.fds[0]));
        ASSERT_TRUE(line.has_value());
        // Nobody reads the other end: the socket buffer fills up.
        EXPECT_FALSE(line->write_all(std::string(16 << 20, 'x'), 50));
}

// A line held by flow control waits for no limit, until a signal is
// caught: the run is then to answer it.
TEST(CallerLine, ACaughtSignalEndsAStalledWrite)
{
        Pty pty;
        auto line = CallerLine::open(pty.path);
        ASSERT_TRUE(line.has_value());
        // Output is suspended on the terminal itself, not on one descriptor, so doing it through
        // the test's slave also holds the line's own descriptor.
        ASSERT_EQ(::tcflow(pty.slave, TCOOFF), 0);
        struct sigaction ignore
        {
        };
        // A handler that does nothing, not SIG_IGN: an ignored signal would be dropped and never
        // caught, and the default action of SIGHUP would end the test process.
        ignore.sa_handler = [](int) {};
        ::sigemptyset(&ignore.sa_mask);
        struct sigaction former
        {
        };
        ::sigaction(SIGHUP, &ignore, &former);
        {
                const platform::CaughtSignals caught;
                ::raise(SIGHUP);
                // The signal came before this write began, so the write has to notice one already
                // caught. With no time limit, waiting only to be interrupted would hang here.
                EXPECT_FALSE(line->write_all("stalled", -1));
        }
        ::sigaction(SIGHUP, &former, nullptr);
        ::tcflow(pty.slave, TCOON);
}

} // namespace
