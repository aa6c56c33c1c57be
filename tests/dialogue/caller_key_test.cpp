#include "dialogue/caller_key.h"

#include "dialogue_fixture.h"
#include "platform/line/caught_signals.h"

#include <signal.h>

#include <optional>

namespace dialogue_test {
namespace {

// A keyboard that has a descriptor to wait on, and that can be told its
// input has ended while no key is waiting.
class PollableKeyboard : public fakes::FakeKeyboard
{
public:
        static constexpr int keyboard_descriptor = 7;
        int key_fd() override { return keyboard_descriptor; }
        bool keyboard_ended() override { return ended && !key_waiting(); }
        bool ended = false;
};

using CallerKeyTest = DialogueTest;

// What comes for a new entry, past an idle warning.
CallerKey next_key(const DialogueLine& line)
{
        IdleTime idle;
        CallerKey next = next_caller_key(line, idle);
        while (!next.gone && next.key == caller_idle_warning)
                next = next_caller_key(line, idle);
        return next;
}

// No key, but the caller idle past the limit of `seconds`.
void expect_idle(const CallerKey& next, long seconds)
{
        ASSERT_TRUE(next.gone) << "key " << next.key;
        EXPECT_EQ(next.gone->why, CallerGone::Why::idle);
        EXPECT_EQ(next.gone->text, "*ERROR* Caller Inactive For " +
                                       std::to_string(seconds) + " Seconds");
}

TEST_F(CallerKeyTest, LineIsPolledBeforeTheKeyboard)
{
        line.typed = "ac";
        console.type("b\r");
        std::string keys;
        for (int i = 0; i < 4; ++i)
                keys += static_cast<char>(next_key(caller()).key);
        EXPECT_EQ(keys, "acb\r");
        EXPECT_EQ(line.waits, 0);
}

TEST_F(CallerKeyTest, WaitsSleepOnTheLineAndAKeyboardThatCanStillType)
{
        PollableKeyboard keyboard;
        const DialogueLine on{line, console, keyboard, remote, idle_seconds};
        line.arrive_later("x", 2000);
        EXPECT_EQ(next_key(on).key, 'x');
        keyboard.ended = true;
        line.arrive_later("y", 2000);
        EXPECT_EQ(next_key(on).key, 'y');
        // A remote caller whose sysop can no longer type goes on from the
        // line; the ended keyboard is left out of the wait.
        ASSERT_EQ(line.waits, 2);
        EXPECT_EQ(
            line.wait_key_fds,
            (std::vector<int>{PollableKeyboard::keyboard_descriptor, -1}));
        EXPECT_EQ(line.waits_with_line, (std::vector<bool>{true, true}));
}

TEST_F(CallerKeyTest, IdleLimit)
{
        const struct
        {
                int idle_seconds;
                int arrives_after_ms;
                int limit_seconds; // 0: the key arrives
        } cases[] = {
            {300, 299'000,    0  },
            {300, 301'000,    300},
            {5,   4'999,      0  },
            {5,   5'001,      5  },
            {0,   86'400'000, 0  },
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(std::to_string(c.idle_seconds) + " " +
                             std::to_string(c.arrives_after_ms));
                fakes::FakeLine fresh;
                limit_idle(c.idle_seconds);
                fresh.arrive_later("k", c.arrives_after_ms);
                const CallerKey next = next_key(caller_on(fresh));
                if (c.limit_seconds == 0) {
                        EXPECT_FALSE(next.gone);
                        EXPECT_EQ(next.key, 'k');
                } else {
                        expect_idle(next, c.limit_seconds);
                        EXPECT_EQ(fresh.waited_ms, c.limit_seconds * 1000L);
                }
        }
}

TEST_F(CallerKeyTest, IdleTimeCountsFromTheLastKey)
{
        limit_idle(5);
        line.arrive_later("a", 4000);
        line.arrive_later("b", 4000);
        EXPECT_EQ(next_key(caller()).key, 'a');
        EXPECT_EQ(next_key(caller()).key, 'b');
        expect_idle(next_key(caller()), 5);
        EXPECT_EQ(line.waited_ms, 4000 + 4000 + 5000);
}

TEST_F(CallerKeyTest, LocalCallerHasNoIdleLimitAndNoLine)
{
        make_local();
        limit_idle(5);
        PollableKeyboard keyboard;
        const DialogueLine on{line, console, keyboard, remote, idle_seconds};
        line.on_wait = [&] {
                if (line.waits == 30)
                        keyboard.type("q");
        };
        EXPECT_EQ(next_key(on).key, 'q');
        EXPECT_EQ(line.waits, 30);
        for (std::size_t i = 0; i < line.wait_timeouts.size(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(line.wait_timeouts[i], -1);
                EXPECT_FALSE(line.waits_with_line[i]);
        }
        EXPECT_FALSE(line.touched());
}

// Each way the caller can type no more: the keys that came before still
// come, then why, on a line of its own each time.
TEST_F(CallerKeyTest, TheWaysACallerIsGone)
{
        using Why = CallerGone::Why;
        // clang-format off
        const struct
        {
                const char* label;
                bool remote;
                const char* typed; // at the local keyboard
                bool hang_up;      // the line drops after an 'a'
                bool cannot_open;
                int key_before; // -1: none
                Why why;
                const char* text;
                int waits; // -1: not looked at
        } cases[] = {
            {"local keyboard ended",         false, "",      false, false, -1,
             Why::went_away,       "*ERROR* Keyboard Input Ended",      0},
            {"hang-up after the last key",   true,  "",      true,  false, 'a',
             Why::line_lost,       "*ERROR* Caller Connection Lost",    -1},
            {"line never opened",            true,  "",      false, true,  -1,
             Why::line_not_opened, "/dev/ttyFAKE",                      0},
            {"Ctrl-C at the local keyboard", false, "a\x03", false, false, 'a',
             Why::went_away,       "*ERROR* Stopped From The Keyboard", -1},
            {"Ctrl-C at the keyboard of a remote caller's sysop",
                                             true,  "a\x03", false, false, 'a',
             Why::went_away,       "*ERROR* Stopped From The Keyboard", -1},
        };
        // clang-format on
        for (const auto& c : cases) {
                SCOPED_TRACE(c.label);
                fakes::FakeLine fresh;
                fresh.hang_up_when_read = c.hang_up;
                if (c.hang_up)
                        fresh.arrive_later("a", 1000);
                fresh.cannot_open = c.cannot_open;
                console.type(c.typed);
                const DialogueLine on{fresh, console, console, c.remote,
                                      idle_seconds};
                if (c.key_before >= 0) {
                        EXPECT_EQ(next_key(on).key, c.key_before);
                }
                const CallerKey next = next_key(on);
                ASSERT_TRUE(next.gone) << "key " << next.key;
                EXPECT_EQ(next.gone->why, c.why);
                EXPECT_EQ(next.gone->text, c.text);
                if (c.waits >= 0) {
                        EXPECT_EQ(fresh.waits, c.waits);
                }
                if (!c.remote) {
                        EXPECT_FALSE(fresh.touched());
                }
        }
}

// 30 seconds before a limit over a minute, at half of a shorter one.
TEST_F(CallerKeyTest, OneWarningBeforeTheLimit)
{
        const struct
        {
                int limit_seconds;
                long warned_after_ms;
        } cases[] = {
            {90, 60'000},
            {61, 31'000},
            {60, 30'000},
            {10, 5'000 },
            {1,  500   },
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.limit_seconds);
                fakes::FakeLine fresh;
                limit_idle(c.limit_seconds);
                IdleTime idle;
                const CallerKey warning =
                    next_caller_key(caller_on(fresh), idle);
                EXPECT_FALSE(warning.gone);
                EXPECT_EQ(warning.key, caller_idle_warning);
                EXPECT_EQ(fresh.waited_ms, c.warned_after_ms);
                // The warning does not start the time again.
                expect_idle(next_caller_key(caller_on(fresh), idle),
                            c.limit_seconds);
                EXPECT_EQ(fresh.waited_ms, c.limit_seconds * 1000L);
        }
}

TEST_F(CallerKeyTest, AKeyAfterTheWarningStartsTheTimeAgain)
{
        limit_idle(90);
        line.arrive_later("a", 70'000);
        IdleTime idle;
        EXPECT_EQ(next_caller_key(caller(), idle).key, caller_idle_warning);
        EXPECT_EQ(next_caller_key(caller(), idle).key, 'a');
        EXPECT_EQ(next_caller_key(caller(), idle).key, caller_idle_warning);
        EXPECT_EQ(line.waited_ms, 70'000 + 60'000);
}

// A question takes the Esc of a sequence as its key; the sequence's tail
// still never reaches the entry after it.
TEST_F(CallerKeyTest, AnEscapeSequenceCanComeAsItsEsc)
{
        line.typed = "\x1b[Ax\x1b";
        IdleTime idle;
        EXPECT_EQ(next_caller_key(caller(), idle, LineEscape::as_key).key,
                  0x1B);
        EXPECT_EQ(next_caller_key(caller(), idle).key, 'x');
        EXPECT_EQ(next_caller_key(caller(), idle, LineEscape::as_key).key,
                  0x1B);
}

// A caught signal ends the talk before any key that is waiting: a hang-up
// is a lost line, SIGINT and SIGTERM a stop.
TEST_F(CallerKeyTest, ACaughtSignalEndsTheTalk)
{
        using Why = CallerGone::Why;
        const struct
        {
                int signal_number;
                Why why;
                const char* text;
        } cases[] = {
            {SIGHUP,  Why::line_lost, "*ERROR* Caller Connection Lost"},
            {SIGINT,  Why::stopped,   "*ERROR* Stopped By SIGINT"     },
            {SIGTERM, Why::stopped,   "*ERROR* Stopped By SIGTERM"    },
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.text);
                fakes::FakeLine fresh;
                fresh.typed = "a";
                const platform::CaughtSignals caught;
                EXPECT_FALSE(signal_gone());
                ::raise(c.signal_number);
                const CallerKey next = next_key(caller_on(fresh));
                ASSERT_TRUE(next.gone) << "key " << next.key;
                EXPECT_EQ(next.gone->why, c.why);
                EXPECT_EQ(next.gone->text, c.text);
                EXPECT_EQ(fresh.typed, "a");
        }
}

// From the caller's line, Ctrl-C is no way out: a key like any other
// (which the line input then drops).
TEST_F(CallerKeyTest, CtrlCFromTheLineIsAKeyLikeAny)
{
        line.typed           = "\x03";
        const CallerKey next = next_key(caller());
        EXPECT_FALSE(next.gone);
        EXPECT_EQ(next.key, 0x03);
}

} // namespace
} // namespace dialogue_test
