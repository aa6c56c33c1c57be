/*
 * Raises real signals in the test process and checks that a CaughtSignals object takes them over
 * while it lives and gives the former actions back when it goes. The fixture first installs
 * count_former for the three signals, so former_calls shows what reached the former action, while
 * caught_signal() and caught_signal_fd() show what was caught. In a single thread raise() returns
 * after the handler has run, so the results can be checked at once.
 */
#include "platform/line/caught_signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

namespace {

// Changed inside a signal handler and read outside it, which is what volatile sig_atomic_t is for.
volatile sig_atomic_t former_calls = 0;

extern "C" void count_former(int)
{
        former_calls = former_calls + 1;
}

bool readable(int fd)
{
        // The time of 0 makes this a look and not a wait. POLLIN is tested as well because poll
        // also returns 1 for an error or a hang-up.
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

// Former actions for the caught signals, set for one test and put back.
class CaughtSignalsTest : public ::testing::Test
{
protected:
        void SetUp() override
        {
                former_calls = 0;
                for (std::size_t i = 0; i < 3; ++i) {
                        struct sigaction counting
                        {
                        };
                        counting.sa_handler = count_former;
                        ::sigemptyset(&counting.sa_mask);
                        ::sigaction(signals[i], &counting, &saved[i]);
                }
        }
        void TearDown() override
        {
                // Without this, count_former would stay installed for later tests in the same
                // process.
                for (std::size_t i = 0; i < 3; ++i)
                        ::sigaction(signals[i], &saved[i], nullptr);
        }

        const int signals[3] = {SIGHUP, SIGINT, SIGTERM};
        struct sigaction saved[3]{};
};

TEST_F(CaughtSignalsTest, TheFirstSignalIsKeptAndWakesTheWaits)
{
        const struct
        {
                int signal_number;
                platform::CaughtSignal caught;
        } cases[] = {
            {SIGHUP,  platform::CaughtSignal::hang_up  },
            {SIGINT,  platform::CaughtSignal::interrupt},
            {SIGTERM, platform::CaughtSignal::terminate},
        };
        EXPECT_EQ(platform::caught_signal_fd(), -1);
        for (const auto& c : cases) {
                SCOPED_TRACE(c.signal_number);
                {
                        const platform::CaughtSignals caught;
                        EXPECT_EQ(platform::caught_signal(),
                                  platform::CaughtSignal::none);
                        EXPECT_FALSE(readable(platform::caught_signal_fd()));
                        ::raise(c.signal_number);
                        ::raise(SIGHUP); // a later one changes nothing
                        // With SIGINT raised first and SIGHUP second, the answer stays interrupt.
                        EXPECT_EQ(platform::caught_signal(), c.caught);
                        EXPECT_TRUE(readable(platform::caught_signal_fd()));
                        EXPECT_EQ(former_calls, 0);
                }
                EXPECT_EQ(platform::caught_signal(),
                          platform::CaughtSignal::none);
                EXPECT_EQ(platform::caught_signal_fd(), -1);
                // The former action is back.
                ::raise(c.signal_number);
                EXPECT_EQ(former_calls, 1);
                // Each round expects exactly one call, so the count starts again from 0.
                former_calls = 0;
        }
}

TEST_F(CaughtSignalsTest, ReleasedStopsTakeTheirFormerCourse)
{
        platform::CaughtSignals caught;
        caught.release_stops();
        ::raise(SIGTERM);
        ::raise(SIGINT);
        // Both released signals reach count_former, giving 2. SIGHUP is not released: it is
        // caught, and the count stays at 2.
        EXPECT_EQ(former_calls, 2);
        EXPECT_EQ(platform::caught_signal(), platform::CaughtSignal::none);
        ::raise(SIGHUP);
        EXPECT_EQ(former_calls, 2);
        EXPECT_EQ(platform::caught_signal(), platform::CaughtSignal::hang_up);
}

TEST_F(CaughtSignalsTest, AnIgnoredSignalStaysIgnored)
{
        struct sigaction ignore
        {
        };
        // Replaces the fixture's counting action for SIGHUP, as if the program had been started
        // with hang-ups ignored.
        ignore.sa_handler = SIG_IGN;
        ::sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGHUP, &ignore, nullptr);
        {
                const platform::CaughtSignals caught;
                ::raise(SIGHUP);
                EXPECT_EQ(platform::caught_signal(),
                          platform::CaughtSignal::none);
        }
        struct sigaction now
        {
        };
        ::sigaction(SIGHUP, nullptr, &now);
        // The object must neither take over an ignored signal nor leave another action behind when
        // it is destroyed.
        EXPECT_EQ(now.sa_handler, SIG_IGN);
}

} // namespace
