/*
 * Checks the rules a password must pass, given the caller's and the sysop's names, a word list,
 * three remembered passwords, a least strength and an estimator. The result is a list of faults,
 * so the tests compare whole lists, where an unexpected extra fault fails as well as a lacking
 * one. Most tests use a fake estimator with a set number of guesses, which keeps the strength rule
 * apart from the others; one test loads the real library.
 */
#include "policy/password_checks.h"

#include "fakes/fake_strength_estimator.h"
#include "platform/process/strength_estimator.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Fault = PasswordFault;

struct Case
{
        // Also serves as the trace text, so a failing row names its password.
        const char* password;
        std::vector<Fault> faults;
};

// Checked for a caller JOHN Q SMITH, sysop MARY SYSOP, a list of TULIP and
// LETMEIN, remembered SPRING0 (newest), ROSE2025 and ABCD, with a strong
// estimate, so that only the check a row is about can fail.
std::vector<Fault> faults_of(const std::string& password,
                             double guesses_log10 = 12)
{
        // The default of 12 scores 4, above the least strength of 2 asked below, so no row gets
        // too_easy unless it passes a lower figure.
        const fakes::FakeStrengthEstimator estimator(guesses_log10);
        const std::vector<std::string> list         = {"TULIP", "LETMEIN"};
        const std::array<std::string, 3> remembered = {"SPRING0", "ROSE2025",
                                                       "ABCD"};
        return password_faults(password, {"JOHN Q SMITH", "MARY SYSOP", list,
                                          remembered, 2, estimator});
}

void expect_table(const std::vector<Case>& cases)
{
        for (const Case& c : cases) {
                SCOPED_TRACE(c.password);
                EXPECT_EQ(faults_of(c.password), c.faults);
        }
}

// A name word counts wherever it stands inside the password, also after digits are read as
// letters: 5MI7H becomes SMITH with 5 for S and 7 for T. The letters must be adjacent, so JOHAN
// does not hold JOHN.
TEST(PasswordChecks, NameWordsOfThreeOrMoreLettersAreRefused)
{
        expect_table({
            {"SMITH",        {Fault::holds_name}},
            {"XXJOHNXX",     {Fault::holds_name}},
            {"J0HN99",       {Fault::holds_name}}, // undone: 0 for O
            {"5MI7H",        {Fault::holds_name}},
            {"smith",        {Fault::holds_name}}, // case never matters
            {"QUARTZ",       {}                 }, // Q alone is too short
            {"JOHAN SMYTHE", {}                 },
        });
}

TEST(PasswordChecks, ListedWordsAreRefusedAlsoWithSubstitutionsUndone)
{
        expect_table({
            {"TULIP",      {Fault::on_list}},
            {"MYTULIPBED", {Fault::on_list}},
            {"7UL1P",      {Fault::on_list}}, // 7 for T, 1 for I
            {"TU1IP",      {Fault::on_list}}, // 1 for L
            {"L37MEIN",    {Fault::on_list}},
            {"1ETME1N",    {Fault::on_list}}, // 1 for L and for I
            {"LE7M3IN",    {Fault::on_list}},
            {"L3TM@IN",    {}              }, // @ is A, not E
            {"T-U-L-I-P",  {}              },
            {"TULI",       {}              },
        });
}

// Three kinds of likeness count. Equal text before the final digits: SPRING10 and SPRING0 both
// leave SPRING. One held inside the other, either way round. One the reverse of the other. SPRINGS
// escapes all three, since its own stem is SPRINGS and it does not hold SPRING0.
TEST(PasswordChecks, NearMatchesOfRememberedPasswordsAreRefused)
{
        expect_table({
            {"SPRING1",  {Fault::near_old}}, // only the digits changed
            {"SPRING10", {Fault::near_old}},
            {"ROSE2026", {Fault::near_old}},
            {"ROSE1",    {Fault::near_old}},
            {"0SPRING",  {}               }, // digits elsewhere
            {"XABCDX",   {Fault::near_old}}, // holds a remembered one
            {"BCD",      {Fault::near_old}}, // held inside one
            {"DCBA",     {Fault::near_old}}, // one reversed
            {"0GNIRPS",  {Fault::near_old}},
            {"ABDC",     {}               },
            {"SPRINGS",  {}               },
        });
}

// The host's own password, from before the first change, may be shorter
// than any new one: held inside a new password it is no near match, but
// the other ways still are.
TEST(PasswordChecks, AShortRememberedPasswordHeldInsideIsNoNearMatch)
{
        const fakes::FakeStrengthEstimator estimator(12);
        const std::vector<std::string> list;
        // Empty slots mean no password remembered. They must be skipped, because an empty string
        // is held inside any password and would refuse CRAB1CAKE here.
        const std::array<std::string, 3> remembered = {"AB1", "", ""};
        const auto faults_after_ab1 = [&](const char* password) {
                return password_faults(password,
                                       {"JOHN Q SMITH", "MARY SYSOP", list,
                                        remembered, 2, estimator});
        };
        EXPECT_EQ(faults_after_ab1("CRAB1CAKE"), std::vector<Fault>{});
        // Without their final digits both AB27 and AB1 are AB.
        EXPECT_EQ(faults_after_ab1("AB27"),
                  std::vector<Fault>{Fault::near_old});
        // AB1 read backwards.
        EXPECT_EQ(faults_after_ab1("1BA"), std::vector<Fault>{Fault::near_old});
}

// A blank is allowed between other characters, but DEL and bytes above it are not. The DEL literal
// is split because D and E are hex digits and would join the \x7f escape.
TEST(PasswordChecks, OnlyPrintableAsciiWithoutBlanksAtTheEnds)
{
        expect_table({
            {" WORD",            {Fault::characters}},
            {"WORD ",            {Fault::characters}},
            {"TWO WORDS",        {}                 },
            {"TAB\tX",           {Fault::characters}},
            {"CAF\x82",          {Fault::characters}},
            {"\x7f"
             "DEL", {Fault::characters}},
            {"!#%&'()*+,-./:;<", {}                 },
            {"=>?[\\]^_`{|}~",   {}                 },
        });
}

// An equal password would match by stem and by being held in itself, so equality has to be taken
// out first, and without regard to case.
TEST(PasswordChecks, TheRememberedPasswordItselfIsNoNearMatch)
{
        // The audit checks the stored password, the newest remembered one.
        EXPECT_EQ(faults_of("SPRING0"), std::vector<Fault>{});
        EXPECT_EQ(faults_of("spring0"), std::vector<Fault>{});
}

TEST(PasswordChecks, EveryReasonInTheFixedOrder)
{
        // One password breaks all five rules: the blank in front, SMITH, TULIP, ROSE2025 held
        // inside, and 2 for the guesses, which scores 0. No check may stop the later ones.
        EXPECT_EQ(faults_of(" SMITHTULIPROSE2025", 2),
                  (std::vector<Fault>{Fault::characters, Fault::holds_name,
                                      Fault::on_list, Fault::near_old,
                                      Fault::too_easy}));
}

// The words go over in the order caller, sysop, list. Q is passed on although it is too short for
// the name check, and the double blank in the sysop's name yields no empty word. The 4 stays as
// typed: substitutions are not undone for the estimator.
TEST(PasswordChecks, TheEstimateIsAskedInLowerCaseWithEveryUserWord)
{
        const fakes::FakeStrengthEstimator estimator(12);
        const std::vector<std::string> list         = {"ROSE"};
        const std::array<std::string, 3> remembered = {"", "", ""};
        password_faults("PASS4WORD", {"JOHN Q SMITH", "MARY  SYSOP", list,
                                      remembered, 2, estimator});
        EXPECT_EQ(estimator.last_password, "pass4word");
        EXPECT_EQ(estimator.last_user_words,
                  (std::vector<std::string>{"john", "q", "smith", "mary",
                                            "sysop", "rose"}));
}

// Each bound belongs to the lower score: 3, 6, 8 and 10 still give 0, 1, 2 and 3, and anything
// above 10 gives 4.
TEST(PasswordChecks, TheScoreOfAnEstimate)
{
        const struct
        {
                double guesses_log10;
                int score;
        } cases[] = {
            {0,    0},
            {3,    0},
            {3.01, 1},
            {6,    1},
            {6.5,  2},
            {8,    2},
            {9,    3},
            {10,   3},
            {10.1, 4},
            {30,   4},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.guesses_log10);
                EXPECT_EQ(strength_score(c.guesses_log10), c.score);
        }
}

// A score equal to the least one passes: 5 scores 1, which is enough for 1 but not for 2.
TEST(PasswordChecks, ALeastStrengthRefusesAWeakerEstimate)
{
        const struct
        {
                double guesses_log10;
                int least;
                bool refused;
        } cases[] = {
            {5,  1, false},
            {5,  2, true },
            {7,  2, false},
            {9,  4, true },
            {11, 4, false},
        };
        const std::vector<std::string> list;
        const std::array<std::string, 3> remembered = {"", "", ""};
        for (const auto& c : cases) {
                SCOPED_TRACE(c.guesses_log10);
                const fakes::FakeStrengthEstimator estimator(c.guesses_log10);
                // The password shares nothing with the names or the lists, so too_easy is the only
                // fault it can get.
                const auto faults =
                    password_faults("KQZWVX", {"A B", "C D", list, remembered,
                                               c.least, estimator});
                EXPECT_EQ(faults == std::vector<Fault>{Fault::too_easy},
                          c.refused);
        }
}

// The library itself, on passwords whose score is far from where the
// thresholds lie.
TEST(PasswordChecks, TheLibrarysScoreOfClearCases)
{
        const auto estimator = platform::load_strength_estimator();
        // An assertion, not an expectation, because the pointer is dereferenced below.
        ASSERT_NE(estimator, nullptr);
        const struct
        {
                const char* password;
                int least;
                bool refused;
        } cases[] = {
            {"PASSWORD",                     1, true },
            {"1234",                         1, true },
            {"AAAAAAAA",                     1, true },
            {"QWERTY",                       1, true },
            {"MARYSYSOP",                    1, true }, // the sysop's name
            {"TULIPA",                       1, true }, // a listed word, to the estimate
            {"KV7#QP2!ZX9@WB4",              4, false},
            {"CORRECT HORSE BATTERY STAPLE", 4, false},
        };
        const std::vector<std::string> list         = {"TULIPA"};
        const std::array<std::string, 3> remembered = {"", "", ""};
        for (const auto& c : cases) {
                SCOPED_TRACE(c.password);
                const auto faults = password_faults(
                    c.password, {"JOHN SMITH", "MARY SYSOP", list, remembered,
                                 c.least, *estimator});
                // Looks for the one fault instead of comparing lists, since MARYSYSOP also holds a
                // name and TULIPA is also on the list.
                const bool easy = std::find(faults.begin(), faults.end(),
                                            Fault::too_easy) != faults.end();
                EXPECT_EQ(easy, c.refused);
        }
}

// Words come back in upper case. Blanks at the ends or in a row make no empty words, and an empty
// name has no words at all.
TEST(PasswordChecks, NameWordsAreTheRunsBetweenBlanks)
{
        EXPECT_EQ(name_words("  john  q smith "),
                  (std::vector<std::string>{"JOHN", "Q", "SMITH"}));
        EXPECT_EQ(name_words(""), std::vector<std::string>{});
}

} // namespace
