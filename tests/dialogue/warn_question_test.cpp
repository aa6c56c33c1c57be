/*
 * Puts the question whether to change an expiring password and checks the answer, the screen's
 * text and the bytes on the line. A test types keys ahead on a fake line, or on the console for a
 * local caller, and calls wants_change_now with the days left. The tables take a fresh line per
 * case, while the console is shared and cleared between cases.
 */
#include "dialogue/warn_question.h"

#include "dialogue_fixture.h"
#include "records/caller_info.h"

#include <string>

namespace dialogue_test {
namespace {

using WarnQuestionTest = DialogueTest;

const std::string plain_five = "Your Password Expires In 5 Days. Change It "
                               "Now? (Y/N)";

CallerInfo caller_with_ansi(std::int16_t ansi)
{
        CallerInfo caller;
        caller.ansi = ansi;
        return caller;
}

// One key answers; whatever else the caller does is a no.
TEST_F(WarnQuestionTest, OnlyYesIsYes)
{
        const struct
        {
                const char* what;
                std::string typed;
                bool hang_up;
                bool yes;
        } cases[] = {
            {"Y",              "Y",      false, true },
            {"y",              "yabc",   false, true },
            {"N",              "N",      false, false},
            {"n",              "n",      false, false},
            {"Enter",          "\r",     false, false},
            {"a lone Esc",     "\x1b",   false, false},
            {"a cursor key",   "\x1b[A", false, false},
            {"another letter", "x",      false, false},
            {"a hang-up",      "",       true,  false},
            {"the idle limit", "",       false, false},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.what);
                // Keys a case leaves unread, as the "abc" of "yabc", stay with its own line and
                // cannot answer the next question.
                fakes::FakeLine fresh;
                fresh.typed = c.typed;
                // The caller hangs up while the question waits.
                if (c.hang_up)
                        fresh.on_wait = [&fresh] {
                                // Set during the wait, so the question is on the line before the
                                // caller is gone, and the case can expect plain_five in
                                // fresh.sent.
                                fresh.hang_up_when_read = true;
                        };
                console.stdout_bytes.clear();
                const bool yes =
                    wants_change_now(caller_on(fresh), caller_with_ansi(0), 5);
                EXPECT_EQ(yes, c.yes);
                // The echo is the decision, not the key: "y" shows Y, and Esc, Enter or silence
                // show N.
                const std::string answer = c.yes ? "Y\n" : "N\n";
                EXPECT_EQ(console.stdout_bytes, plain_five + answer);
                // A hung-up line gets no answer, though the screen still shows N. Otherwise the
                // answer's LF goes out with two CRs.
                EXPECT_EQ(fresh.sent, c.hang_up ? plain_five
                                                : plain_five + answer + "\r\r");
        }
}

TEST_F(WarnQuestionTest, TextsOfOneDayAndOfMany)
{
        // In these rows 1 takes "Day" and the larger counts "Days". With ANSI on, a no is followed
        // by the reset \x1b[0m, while a yes leaves the answer's colour on.
        const struct
        {
                std::int16_t ansi;
                std::int32_t days_left;
                const char* typed;
                std::string shown;
        } cases[] = {
            {0, 1,   "y",
             "Your Password Expires In 1 Day. Change It Now? (Y/N)Y\n"   },
            {0, 999, "n",
             "Your Password Expires In 999 Days. Change It Now? (Y/N)N\n"},
            {1, 1,   "y",
             "\x1b[1;37mYour Password Expires In 1 Day. Change It Now? "
             "(Y/N)\x1b[1;36mY\n"                                        },
            {1, 7,   "n",
             "\x1b[1;37mYour Password Expires In 7 Days. Change It Now? "
             "(Y/N)\x1b[1;36mN\n\x1b[0m"                                 },
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.shown);
                fakes::FakeLine fresh;
                fresh.typed = c.typed;
                console.stdout_bytes.clear();
                wants_change_now(caller_on(fresh), caller_with_ansi(c.ansi),
                                 c.days_left);
                EXPECT_EQ(console.stdout_bytes, c.shown);
                // Without its colours, the question fits a line of 79.
                std::string words;
                // find() puts i on the escape's closing 'm' and the loop steps past it:
                // "\x1b[1;37m" at 0 gives 6, so copying goes on at 7. Each escape in the table
                // needs that 'm', since npos plus one would start the loop again at 0. The longest
                // row, 999 days, leaves 56 characters with its answer.
                for (std::size_t i = 0; i < c.shown.size(); ++i) {
                        if (c.shown[i] == '\x1b')
                                i = c.shown.find('m', i);
                        else if (c.shown[i] != '\n')
                                words += c.shown[i];
                }
                EXPECT_LE(words.size(), 79u);
        }
}

// The warning before the limit asks nothing of the caller: the question
// waits on to the limit itself, and a key after the warning still answers.
TEST_F(WarnQuestionTest, TheIdleWarningIsNoAnswer)
{
        limit_idle(90);
        EXPECT_FALSE(wants_change_now(caller(), caller_with_ansi(0), 5));
        // The limit of 90 seconds is waited out in full, as 90'000 ms.
        EXPECT_EQ(line.waited_ms, 90'000);
        EXPECT_EQ(console.stdout_bytes, plain_five + "N\n");

        fakes::FakeLine later;
        later.arrive_later("Y", 70'000);
        EXPECT_TRUE(wants_change_now(caller_on(later), caller_with_ansi(0), 5));
}

TEST_F(WarnQuestionTest, ALineThatCannotBeOpenedIsNotAsked)
{
        line.cannot_open = true;
        // This waiting Y would give a yes if the question fell back to the keyboard. The empty
        // screen shows that it is not even put.
        console.type("Y");
        EXPECT_FALSE(wants_change_now(caller(), caller_with_ansi(0), 5));
        EXPECT_EQ(console.stdout_bytes, "");
}

TEST_F(WarnQuestionTest, ALocalCallerAnswersOnTheKeyboard)
{
        make_local();
        console.type("Y");
        EXPECT_TRUE(wants_change_now(caller(), caller_with_ansi(0), 5));
        console.type("\x1b");
        EXPECT_FALSE(wants_change_now(caller(), caller_with_ansi(0), 5));
        EXPECT_FALSE(line.touched());
}

} // namespace
} // namespace dialogue_test
