/*
 * Runs the whole new-password dialogue against a fake line and a fake console, with message and
 * control files in a test tree. Most tests load a set of records with use, put the caller's bytes
 * in place before the run, and start the dialogue through run or run_on. They then compare how it
 * ended, the password left in the user record, and the exact bytes on the screen and on the line.
 * The two outputs are checked apart because they carry line ends differently. The fixture's r
 * joins these steps: use fills it, run_on hands it to the dialogue and takes the user record back,
 * and password reads it.
 */
#include "dialogue/new_password.h"

#include "dialogue/password_texts.h"
#include "dialogue_fixture.h"
#include "fakes/caller_records.h"
#include "fakes/fake_strength_estimator.h"
#include "fakes/open_descriptors.h"
#include "platform/dos/text_case.h"
#include "policy/password_policy.h"
#include "records/caller.h"

#include <filesystem>
#include <unistd.h>

namespace dialogue_test {
namespace {

using End = PasswordDialogue::End;

// The limits in the prompt are the ones the tests below hold the dialogue to: three characters are
// refused, four and twenty are taken.
const std::string PLAIN_FIRST = "Enter New Password:(4 - 20 Characters) :";
const std::string PLAIN_AGAIN = "Again For Password Verification Please :";
// The ANSI prompts start in bold white and end by switching to bold cyan. The colour change
// belongs to the prompt, so the stars that follow carry no escape bytes and one echo helper serves
// both text sets.
const std::string ANSI_FIRST =
    "\x1b[1;37mEnter New Password:(4 - 20 Characters) :\x1b[1;36m";
const std::string ANSI_AGAIN =
    "\x1b[1;37mAgain For Password Verification Please :\x1b[1;36m";

// The echo of an entry of `count` characters: on the screen, on the line.
std::string screen_echo(std::size_t count)
{
        return std::string(count, '*') + "\n\r";
}
std::string line_echo(std::size_t count)
{
        // Enter has one CR more here than on the screen, so an echo of five stars is eight bytes
        // on the line and seven on the screen. Comparing one side with the other's helper fails at
        // the first Enter.
        return std::string(count, '*') + "\n\r\r";
}

// A text of the dialogue as the line carries it: each LF as LF CR CR.
std::string on_line(const std::string& text)
{
        std::string out;
        // Both arms of the conditional must be strings, hence the one-character string for an
        // ordinary byte. "A\nB" grows from three bytes to five: A, LF, CR, CR, B.
        for (const char c : text)
                out += c == '\n' ? std::string("\n\r\r") : std::string(1, c);
        return out;
}

// Holds the records of one caller and the steps to run the dialogue on them. A test that loops
// over cases calls use again for each, because a confirmed run leaves the new password in r.
class NewPasswordTest : public DialogueTest
{
protected:
        void SetUp() override
        {
                DialogueTest::SetUp();
                // The two message files differ only in the leading escape sequence, so the output
                // shows which one the dialogue chose. The tests expect %nf to come out as JOHN.
                tree.write("MSG.ASC", "Hi %nf\n");
                tree.write("MSG.ANS", "\x1b[1mHi %nf\n");
                use(fakes::john_smith(tree.state.host_path, false));
        }

        // The records, and the control file with another caller's record
        // before this one's, which the dialogue leaves as it is.
        void use(const fakes::CallerRecords& records)
        {
                // The dialogue gets its records from r, not from the file written below. A test
                // that changes r directly, without calling use, therefore leaves the control file
                // as it was.
                r = records;
                // The other record's name begins with this caller's whole name and goes on, so the
                // two are a near match and not merely different.
                HistoryRecord other;
                platform::set_field_text(other.name, "John Smithers");
                const ConfigBytes config  = encode_config(r.config);
                const HistoryBytes first  = encode_history(other);
                const HistoryBytes second = encode_history(r.history);
                // The control file is the encoded configuration followed by the history records,
                // back to back with nothing between them. The other caller's record comes first,
                // so this caller's is not the one right after the configuration.
                std::string bytes(config.begin(), config.end());
                bytes.append(first.begin(), first.end());
                bytes.append(second.begin(), second.end());
                tree.write("VORNEKA/ROTAKEY.CTL", bytes, 0600);
        }

        PasswordDialogue run() { return run_on(line); }
        // Without a policy argument the pointer is null, and the dialogue applies only its own
        // checks: length, reuse and confirmation.
        PasswordDialogue run_on(fakes::FakeLine& on,
                                const PasswordPolicy* policy = nullptr)
        {
                Caller caller{r.caller, r.user, r.history};
                PasswordDialogue dialogue =
                    enter_new_password(caller_on(on), r.config, caller, policy);
                // The tests read the result from r, so the user record has to be taken back from
                // caller before it goes out of scope. This happens however the dialogue ended,
                // which lets a test also show that a password did not change.
                r.user = caller.user;
                return dialogue;
        }

        std::string password() const
        {
                // Shows the state after the latest run, or what use or the test itself put there
                // if nothing has run since.
                return platform::field_text(r.user.password);
        }

        fakes::CallerRecords r;
};

TEST_F(NewPasswordTest, WholeDialogueInBothTextSets)
{
        for (const bool ansi : {false, true}) {
                SCOPED_TRACE(ansi ? "ANSI" : "plain");
                // The line is new in each pass but the console belongs to the fixture, so its
                // output must be cleared by hand. Otherwise the second pass would compare against
                // the text of both.
                fakes::FakeLine fresh;
                console.stdout_bytes.clear();
                use(fakes::john_smith(tree.state.host_path, ansi));
                fresh.typed = "newpw\rnewpw\r";
                EXPECT_EQ(run_on(fresh).end, End::confirmed);
                // The entry was typed in lower case, while the record holds it in upper case.
                EXPECT_EQ(password(), "NEWPW");
                const std::string message =
                    ansi ? "\x1b[1mHi JOHN\n" : "Hi JOHN\n";
                const std::string first = ansi ? ANSI_FIRST : PLAIN_FIRST;
                const std::string again = ansi ? ANSI_AGAIN : PLAIN_AGAIN;
                EXPECT_EQ(console.stdout_bytes, message + first +
                                                    screen_echo(5) + again +
                                                    screen_echo(5));
                // The message file's LF is a single byte: LF CR.
                const std::string message_on_line =
                    message.substr(0, message.size() - 1) + "\n\r";
                EXPECT_EQ(fresh.sent, message_on_line + first + line_echo(5) +
                                          again + line_echo(5));
        }
}

TEST_F(NewPasswordTest, RefusedFirstEntries)
{
        const std::string plain_reuse =
            "\nI'm Sorry You Used This Password On ";
        const std::string ansi_reuse =
            "\n\x1b[1;31mI'm Sorry You Used This Password On \x1b[37m";
        const std::string please = ", Please Select A Different One.\n\n";
        const std::string ansi_please =
            "\x1b[31m, Please Select A Different One.\n\n";
        // Entries in lower, upper and mixed case are refused alike, so reuse does not depend on
        // case. Each remembered password has its own date in the answer, written month first and
        // without leading zeros, as in 7-4-2021.
        const struct
        {
                const char* name;
                bool ansi;
                std::string entry;
                std::string text;
        } cases[] = {
            {"three characters",       false, "abc",
             "Password is too short!  Must be 4 - 20 characters.\n"                       },
            {"three characters, ANSI", true,  "abc",
             "\x1b[1;31mPassword is too short!  Must be \x1b[37m4 - "
             "20\x1b[31m characters.\n"                                                   },
            {"empty",                  false, "",
             "Password is too short!  Must be 4 - 20 characters.\n"                       },
            {"password_1",             false, "pass1", plain_reuse + "11-14-2023" + please},
            {"password_2",             false, "PASS2", plain_reuse + "7-4-2021" + please  },
            {"password_3",             false, "Pass3",
             plain_reuse + "12-25-2022, Pleae Select A Different One.\n\n"                },
            {"password_1, ANSI",       true,  "pass1",
             ansi_reuse + "11-14-2023" + ansi_please                                      },
            {"password_3, ANSI",       true,  "pass3",
             ansi_reuse + "12-25-2022" + ansi_please                                      },
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.name);
                fakes::FakeLine fresh;
                use(fakes::john_smith(tree.state.host_path, c.ansi));
                // Only one copy of the refused entry is typed. If the dialogue asked for it again
                // before refusing, the first good1 would be taken as the verification and the
                // outputs below would not match.
                fresh.typed = c.entry + "\rgood1\rgood1\r";
                console.stdout_bytes.clear();
                EXPECT_EQ(run_on(fresh).end, End::confirmed);
                EXPECT_EQ(password(), "GOOD1");
                const std::string first = c.ansi ? ANSI_FIRST : PLAIN_FIRST;
                const std::string again = c.ansi ? ANSI_AGAIN : PLAIN_AGAIN;
                // After the refusal the first prompt comes again, not the message file. For the
                // empty entry the first echo is Enter alone, with no stars.
                const std::string dialogue =
                    first + screen_echo(c.entry.size()) + c.text + first +
                    screen_echo(5) + again + screen_echo(5);
                // Only the end of the output is compared, which leaves out the message file shown
                // before the first prompt.
                EXPECT_TRUE(console.stdout_bytes.ends_with(dialogue))
                    << console.stdout_bytes;
                EXPECT_TRUE(fresh.sent.ends_with(
                    first + line_echo(c.entry.size()) + on_line(c.text) +
                    first + line_echo(5) + again + line_echo(5)))
                    << fresh.sent;
        }
}

TEST_F(NewPasswordTest, MismatchStartsAgainWithANewFirstEntry)
{
        for (const bool ansi : {false, true}) {
                SCOPED_TRACE(ansi ? "ANSI" : "plain");
                fakes::FakeLine fresh;
                use(fakes::john_smith(tree.state.host_path, ansi));
                // The first pair differs in its last letter and is refused. The second pair
                // differs only in case and is accepted, since both entries become FGHIJ before
                // they are compared.
                fresh.typed = "abcde\rabcdf\rfghij\rFGHIJ\r";
                console.stdout_bytes.clear();
                EXPECT_EQ(run_on(fresh).end, End::confirmed);
                EXPECT_EQ(password(), "FGHIJ");
                const std::string red   = ansi ? "\x1b[1;31m" : "";
                const std::string first = ansi ? ANSI_FIRST : PLAIN_FIRST;
                const std::string again = ansi ? ANSI_AGAIN : PLAIN_AGAIN;
                // The screen's text has two spaces after the exclamation mark and the line's has
                // one. They need separate strings: passing the screen's text through on_line would
                // not give the line's bytes.
                const std::string mismatch_screen =
                    red + "Passwords Don't Match!  Please Try Again.\n";
                const std::string mismatch_line =
                    red + "Passwords Don't Match! Please Try Again.\n";
                // A mismatch discards both entries. The dialogue goes back to the first prompt and
                // asks for a whole new pair, not just for the verification.
                const std::string after =
                    first + screen_echo(5) + again + screen_echo(5);
                EXPECT_TRUE(console.stdout_bytes.ends_with(
                    again + screen_echo(5) + mismatch_screen + after));
                EXPECT_TRUE(fresh.sent.ends_with(
                    again + line_echo(5) + on_line(mismatch_line) + first +
                    line_echo(5) + again + line_echo(5)));
        }
}

// The sysop's policy: a caller JOHN SMITH (remembered PASS1, PASS2 and
// PASS3), a list of TULIP and a least strength of 2, which "weakling"
// does not reach.
PasswordPolicy test_policy()
{
        // The figure must be set before the estimator moves into the policy, since the local
        // pointer is empty afterwards. Its key is in lower case because the policy passes the
        // password on in lower case, as the check for good12 further down shows.
        auto estimator = std::make_unique<fakes::FakeStrengthEstimator>(12);
        estimator->figures["weakling"] = 4;
        return PasswordPolicy{
            2, "JOHN SMITH", "MARY SYSOP", {"TULIP"}, std::move(estimator)};
}

TEST_F(NewPasswordTest, APolicyRefusesAConfirmedPasswordWithItsReason)
{
        // Each entry has at least four characters and is none of the remembered passwords, so it
        // gets past length and reuse and reaches the policy. They fail in turn on a leading space,
        // the caller's surname, TULIP spelled with a 1 for the L, a last character away from PASS1
        // to PASS3, and the low figure set for weakling.
        const struct
        {
                const char* entry;
                const char* reason;
        } cases[] = {
            {" lead",    "That Password Has A Character The Log-On Cannot Take."},
            {"smith99",  "That Password Holds Your Name."                       },
            {"tu1ipbed", "That Password Is On The Sysop's List."                },
            {"pass4",    "That Is Too Close To A Password You Used Before."     },
            {"weakling", "That Password Is Too Easy To Guess."                  },
        };
        const PasswordPolicy policy = test_policy();
        for (const bool ansi : {false, true})
                for (const auto& c : cases) {
                        SCOPED_TRACE(std::string(c.entry) +
                                     (ansi ? ", ANSI" : ", plain"));
                        fakes::FakeLine fresh;
                        use(fakes::john_smith(tree.state.host_path, ansi));
                        const std::string entry = c.entry;
                        // The refused entry is typed twice because the policy's answer comes only
                        // after the verification. After it the dialogue wants a whole new pair,
                        // here good12 with its six stars.
                        fresh.typed =
                            entry + "\r" + entry + "\rgood12\rgood12\r";
                        console.stdout_bytes.clear();
                        EXPECT_EQ(run_on(fresh, &policy).end, End::confirmed);
                        EXPECT_EQ(password(), "GOOD12");
                        const std::string red = ansi ? "\x1b[1;31m" : "";
                        const std::string first =
                            ansi ? ANSI_FIRST : PLAIN_FIRST;
                        const std::string again =
                            ansi ? ANSI_AGAIN : PLAIN_AGAIN;
                        const std::string reason = red + c.reason + "\n";
                        const std::size_t n      = entry.size();
                        EXPECT_TRUE(console.stdout_bytes.ends_with(
                            first + screen_echo(n) + again + screen_echo(n) +
                            reason + first + screen_echo(6) + again +
                            screen_echo(6)))
                            << console.stdout_bytes;
                        EXPECT_TRUE(fresh.sent.ends_with(
                            first + line_echo(n) + again + line_echo(n) +
                            on_line(reason) + first + line_echo(6) + again +
                            line_echo(6)))
                            << fresh.sent;
                        // Nothing of the refused password but its stars.
                        for (const std::string* out :
                             {&console.stdout_bytes, &fresh.sent}) {
                                // Adding 1 to the pointer skips the first character, so tu1ipbed
                                // is searched for as u1ipbed and then as U1IPBED. The shorter text
                                // is found in any output that holds the whole password, and the
                                // two searches cover the typed and the stored case.
                                EXPECT_EQ(out->find(c.entry + 1),
                                          std::string::npos);
                                EXPECT_EQ(out->find(to_upper(c.entry + 1)),
                                          std::string::npos);
                        }
                }
}

TEST_F(NewPasswordTest, APolicyComesAfterLengthReuseAndConfirmation)
{
        const PasswordPolicy policy = test_policy();
        // Too short, then reused, then typed unalike: each refused as
        // without a policy, which is never asked about them.
        line.typed = "abc\rpass1\rsmith1\rsmith2\rgood12\rgood12\r";
        EXPECT_EQ(run_on(line, &policy).end, End::confirmed);
        EXPECT_EQ(password(), "GOOD12");
        // All five policy reasons begin with "That ", and no other text expected in this dialogue
        // contains it, so one search rules them all out.
        EXPECT_EQ(console.stdout_bytes.find("That "), std::string::npos);
        // The cast is not checked at run time. It holds because test_policy puts a
        // FakeStrengthEstimator into the policy; another estimator there would make it undefined
        // behaviour.
        const auto& estimator =
            static_cast<const fakes::FakeStrengthEstimator&>(*policy.estimator);
        EXPECT_EQ(estimator.last_password, "good12");
}

TEST_F(NewPasswordTest, AcceptedEntries)
{
        // Four and twenty characters are the two ends of the allowed range. With twenty-two typed,
        // the last two are dropped on entry, so a verification of just the first twenty matches.
        // The current password OLDPW is accepted because only the remembered ones are compared.
        const struct
        {
                const char* name;
                std::string typed;
                std::string password;
        } cases[] = {
            {"twenty characters",
             "abcdefghijklmnopqrst\rABCDEFGHIJKLMNOPQRST\r",           "ABCDEFGHIJKLMNOPQRST"},
            {"four characters",                      "wxyz\rwxyz\r",   "WXYZ"                },
            {"the current password, not remembered", "oldpw\roldpw\r", "OLDPW"               },
            {"twenty-two typed, twenty kept",
             "abcdefghijklmnopqrstuv\rabcdefghijklmnopqrst\r",         "ABCDEFGHIJKLMNOPQRST"},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.name);
                fakes::FakeLine fresh;
                use(fakes::john_smith(tree.state.host_path, false));
                fresh.typed = c.typed;
                EXPECT_EQ(run_on(fresh).end, End::confirmed);
                EXPECT_EQ(password(), c.password);
                // Nothing is left unread, so the dialogue took both entries up to the last Enter.
                EXPECT_TRUE(fresh.typed.empty());
        }
}

TEST_F(NewPasswordTest, FreshRecordRefusesTheCurrentPassword)
{
        fakes::CallerRecords fresh =
            fakes::john_smith(tree.state.host_path, false);
        // The current password now also stands in all three remembered slots. That is the
        // difference from the accepted oldpw case above, and it is enough to have the same entry
        // refused.
        for (auto* slot : {&fresh.history.password_1, &fresh.history.password_2,
                           &fresh.history.password_3})
                platform::set_field_text(*slot, "OLDPW");
        fresh.history.set_on_2 = fresh.history.set_on_3 =
            fakes::last_changed_at;
        use(fresh);
        line.typed = "oldpw\rnew12\rnew12\r";
        EXPECT_EQ(run().end, End::confirmed);
        // The date is the one shown for password_1 in the refusals above, although all three slots
        // match the entry.
        EXPECT_NE(console.stdout_bytes.find(
                      "I'm Sorry You Used This Password On 11-14-2023, "
                      "Please Select"),
                  std::string::npos);
        EXPECT_EQ(password(), "NEW12");
}

TEST_F(NewPasswordTest, OnlyThePasswordTextChangesInTheUserRecord)
{
        // The old password is longer than the new one, so bytes of it remain beyond the new text
        // and show whether the dialogue touched them.
        platform::set_field_text(r.user.password, "LONGPASSWORD");
        const UserRecord before = r.user;
        line.typed              = "abcd\rabcd\r";
        ASSERT_EQ(run().end, End::confirmed);
        UserRecord expected = before;
        // Five bytes are copied: the four letters and the zero that ends them. LONGPASSWORD
        // becomes ABCD, a zero, then the old ASSWORD. Clearing the rest of the field, or changing
        // any other encoded field, would make the comparison fail.
        std::copy_n("ABCD", 5, expected.password.begin());
        EXPECT_EQ(encode_user(r.user), encode_user(expected));
}

TEST_F(NewPasswordTest, NothingIsAskedWithoutTheMessageFile)
{
        // The caller from SetUp uses the plain texts, so this is the file the dialogue needs.
        // MSG.ANS is still there and is not taken in its place.
        std::filesystem::remove(tree.path("MSG.ASC"));
        line.typed = "abcd\rabcd\r";
        EXPECT_EQ(run().end, End::no_message_file);
        EXPECT_TRUE(console.stdout_bytes.empty());
        // Two full entries were waiting, yet the line was not used at all: the missing file ends
        // the dialogue before any prompt or read.
        EXPECT_FALSE(line.touched());
        EXPECT_EQ(password(), "OLDPW");
}

// The run holds the control file open; the dialogue leaves it alone.
TEST_F(NewPasswordTest, ControlFileIsLeftAloneWhileTheCallerTypes)
{
        const std::string control = tree.path("VORNEKA/ROTAKEY.CTL");
        // Starts at -1 so that a run which never waits fails the check for 0 below, instead of
        // passing without having looked.
        int open_while_waiting    = -1;
        // No bytes are typed beforehand, so the dialogue has to wait and the callback runs in the
        // middle of it. It counts the open descriptors on the control file and only then supplies
        // both entries, which lets the dialogue finish.
        line.on_wait              = [&] {
                open_while_waiting = fakes::descriptors_on(control);
                line.typed         = "abcd\rabcd\r";
        };
        const std::string before = tree.read("VORNEKA/ROTAKEY.CTL");
        EXPECT_EQ(run().end, End::confirmed);
        EXPECT_EQ(open_while_waiting, 0);
        EXPECT_EQ(tree.read("VORNEKA/ROTAKEY.CTL"), before);
        EXPECT_GE(line.flushes, 2); // before the wait, and at the end
}

TEST_F(NewPasswordTest, HangUpEndsTheDialogue)
{
        const std::string before        = tree.read("VORNEKA/ROTAKEY.CTL");
        line.hang_up_when_read          = true;
        // The first entry is complete and the line drops two characters into the verification, so
        // the dialogue has one full password in hand when the caller goes.
        line.typed                      = "abcd\rab";
        const PasswordDialogue dialogue = run();
        EXPECT_EQ(dialogue.end, End::caller_gone);
        EXPECT_EQ(dialogue.gone.why, CallerGone::Why::line_lost);
        EXPECT_EQ(dialogue.gone.text, "*ERROR* Caller Connection Lost");
        EXPECT_EQ(tree.read("VORNEKA/ROTAKEY.CTL"), before);
}

TEST_F(NewPasswordTest, LocalCaller)
{
        // Must come before run, which builds the dialogue's line from the caller's kind at that
        // moment.
        make_local();
        console.type("abcd\rabcd\r");
        EXPECT_EQ(run().end, End::confirmed);
        EXPECT_EQ(password(), "ABCD");
        EXPECT_FALSE(line.touched());
        // The screen shows the same bytes as for a remote caller, with LF CR for Enter.
        EXPECT_EQ(console.stdout_bytes, "Hi JOHN\n" + PLAIN_FIRST +
                                            screen_echo(4) + PLAIN_AGAIN +
                                            screen_echo(4));
}

TEST_F(NewPasswordTest, LocalCallerWhoseKeyboardEnds)
{
        make_local();
        // The keys run out before the verification. For a local caller that ends the dialogue,
        // with a text of its own; the remote runs above have no keys waiting either and still
        // reach confirmation.
        console.type("abcd\r");
        const PasswordDialogue dialogue = run();
        EXPECT_EQ(dialogue.end, End::caller_gone);
        EXPECT_EQ(dialogue.gone.text, "*ERROR* Keyboard Input Ended");
}

} // namespace
} // namespace dialogue_test
