/*
 * Checks how a message template is expanded and sent out. The tests write MSG.ASC, and MSG.ANS
 * where the choice of file matters, into the fixture's tree, show the message to a made-up caller
 * at a fixed time and compare bytes. The screen's copy collects in console.stdout_bytes and the
 * caller's in line.sent; the two differ in line ends, LF against LF CR. Tables that reuse the
 * fixture clear what they compare before the next case.
 */
#include "dialogue/template_message.h"

#include "dialogue_fixture.h"
#include "fakes/caller_records.h"

#include <filesystem>
#include <optional>

namespace dialogue_test {
namespace {

class TemplateTest : public DialogueTest
{
protected:
        // Shows the message; every one but the test of missing files
        // has one to show.
        void show(const fakes::CallerRecords& r) { EXPECT_TRUE(shown(r)); }
        bool shown(const fakes::CallerRecords& r)
        {
                // Passes fixed_now as the time of the call, so %D, %T and their like give the same
                // text on whatever day the tests run.
                return show_template_at(caller(), r.config, r.caller, r.user,
                                        r.history, fakes::fixed_now)
                    .shown;
        }
};

TEST_F(TemplateTest, Expansions)
{
        // An unknown code goes out as it stands and uses up its characters: in "%%D" the second %
        // belongs to "%%" and does not start a %D, and "%c%D" is read as "%c%" and a plain D.
        // Numbers carry no leading zero, so five past nine is 9:5. The byte 0x1A ends the text,
        // which is why the %nf after it leaves no trace.
        const struct
        {
                const char* file;
                std::string screen;
                // An empty optional means the line gets the screen's bytes. Cases with a LF need
                // their own text, as "a\r\nb\r\n" becomes "a\nb\n" on the screen and "a\n\rb\n\r"
                // on the line.
                std::optional<std::string> line; // when not the screen's bytes
        } cases[] = {
            {"Hello %nf, your password %p0 dates from %cM-%cD-%cY.",
             "Hello JOHN, your password OLDPW dates from 11-14-2023.",                               {}          },
            {"%D|%M|%Y|%T|%d|%m",                                    "1|3|2024|9:5|Friday|March",    {}          },
            {"%cD|%cM|%cY|%cT|%cd|%cm",
             "14|11|2023|22:13|Tuesday|November",                                                    {}          },
            {"%h|%na|%nf|%nl",                                       "Boston|John Smith|JOHN|SMITH", {}          },
            {"%p0|%p1|%p2|%p3",                                      "OLDPW|PASS1|Pass2|pass3",      {}          },
            {"every %cf days",                                       "every 30 days",                {}          },
            {"%% %x %nz %p4 %cq %P %N",                              "%% %x %nz %p4 %cq %P %N",      {}          },
            {"%c%D",                                                 "%c%D",                         {}          },
            {"%%D",                                                  "%%D",                          {}          },
            {"100%",                                                 "100%",                         {}          },
            {"at the end %c",                                        "at the end %c",                {}          },
            {"at the end %n",                                        "at the end %n",                {}          },
            {"at the end %p",                                        "at the end %p",                {}          },
            {"a\r\nb\r\n",                                           "a\nb\n",                       "a\n\rb\n\r"},
            {"%\n",                                                  "%\n",                          "%\n\r"     },
            {"%c\n",                                                 "%c\n",                         "%c\n\r"    },
            {"shown\x1a not shown %nf",                              "shown",                        {}          },
            {"\x1b[1;31mRed %nf\x1b[0m",                             "\x1b[1;31mRed JOHN\x1b[0m",    {}          },
            {"",                                                     "",                             {}          },
        };
        const fakes::CallerRecords r =
            fakes::john_smith(tree.state.host_path, false);
        for (const auto& c : cases) {
                SCOPED_TRACE(c.file);
                tree.write("MSG.ASC", c.file);
                console.stdout_bytes.clear();
                line.sent.clear();
                show(r);
                EXPECT_EQ(console.stdout_bytes, c.screen);
                EXPECT_EQ(line.sent, c.line.value_or(c.screen));
        }
}

// A last_change of 0 (expired by the sysop, or a change that never
// finished) is no date: the %c variables show when the current password
// was set, and the time of the call when that is missing too.
TEST_F(TemplateTest, LastChangeOfZeroShowsWhenThePasswordWasSet)
{
        // 1'600'000'000 is 12:26:40 UTC on 13 September 2020 and 1'700'000'000 is 22:13:20 UTC on
        // 14 November 2023. The rows walk down the order of choice: last_change wins when set,
        // then set_on_1, then fixed_now, which lies on 1 March 2024.
        const struct
        {
                std::int32_t set_on_1;
                std::int32_t last_change;
                const char* shown;
        } cases[] = {
            {1'600'000'000, 1'700'000'000, "Tuesday, November 14, 2023"},
            {1'600'000'000, 0,             "Sunday, September 13, 2020"},
            {0,             0,             "Friday, March 1, 2024"     },
        };
        fakes::CallerRecords r = fakes::john_smith(tree.state.host_path, false);
        tree.write("MSG.ASC", "%cd, %cm %cD, %cY");
        for (const auto& c : cases) {
                SCOPED_TRACE(c.shown);
                r.history.set_on_1    = c.set_on_1;
                r.history.last_change = c.last_change;
                console.stdout_bytes.clear();
                show(r);
                EXPECT_EQ(console.stdout_bytes, c.shown);
        }
}

TEST_F(TemplateTest, ValuesGoOutAsStrings)
{
        fakes::CallerRecords r = fakes::john_smith(tree.state.host_path, false);
        // This LF sits in the record's field, not in the file, so the test can tell the two ways
        // to the line apart.
        platform::set_field_text(r.user.h_text, "one\ntwo");
        tree.write("MSG.ASC", "%h\n");
        show(r);
        EXPECT_EQ(console.stdout_bytes, "one\ntwo\n");
        // A LF inside a value is LF CR CR, a LF of the file LF CR.
        EXPECT_EQ(line.sent, "one\n\r\rtwo\n\r");
}

TEST_F(TemplateTest, ChangeDays)
{
        // Leading blanks are skipped, and text with no number at its start, such as "x5" or three
        // blanks, falls back to 30. The "0" row keeps that rule apart from a test for zero: a 0
        // that was read stays 0.
        const struct
        {
                const char* change_days;
                const char* shown;
        } cases[] = {
            {" 30", "30" },
            {"7",   "7"  },
            {"  9", "9"  },
            {"120", "120"},
            {"",    "30" },
            {"   ", "30" },
            {"x5",  "30" },
            {"0",   "0"  },
        };
        fakes::CallerRecords r = fakes::john_smith(tree.state.host_path, false);
        tree.write("MSG.ASC", "%cf");
        for (const auto& c : cases) {
                SCOPED_TRACE(c.change_days);
                platform::set_field_text(r.config.change_days, c.change_days);
                console.stdout_bytes.clear();
                show(r);
                EXPECT_EQ(console.stdout_bytes, c.shown);
        }
}

TEST_F(TemplateTest, LongFileReachesBothInOrder)
{
        // The counter makes the lines differ, so a lost, doubled or swapped piece shows up. For 0
        // to 2999 the file has 25,890 bytes, the screen text 28,890 and the line text 31,890, the
        // last growing by one CR a line.
        std::string file;
        std::string screen;
        std::string on_line;
        for (int i = 0; i < 3000; ++i) {
                file += "%nf " + std::to_string(i) + "\n";
                screen += "JOHN " + std::to_string(i) + "\n";
                on_line += "JOHN " + std::to_string(i) + "\n\r";
        }
        tree.write("MSG.ASC", file);
        show(fakes::john_smith(tree.state.host_path, false));
        EXPECT_EQ(console.stdout_bytes, screen);
        EXPECT_EQ(line.sent, on_line);
}

TEST_F(TemplateTest, FileChoice)
{
        // An ANSI caller gets MSG.ANS and falls back to MSG.ASC when it is missing. The fall-back
        // goes one way: a plain caller is shown nothing when MSG.ANS is there alone.
        const struct
        {
                const char* name;
                bool ansi;
                bool ascii_exists;
                bool ansi_exists;
                const char* shown; // null: neither file opens
        } cases[] = {
            {"ANSI caller, both files",          true,  true,  true,  "ansi" },
            {"ANSI caller, ANSI file missing",   true,  true,  false, "ascii"},
            {"plain caller, both files",         false, true,  true,  "ascii"},
            {"plain caller, ASCII file missing", false, false, true,  nullptr},
            {"ANSI caller, no file",             true,  false, false, nullptr},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.name);
                // Files of the case before are still in the tree. remove() just returns false for
                // a name that is not there, so the first round passes too.
                std::filesystem::remove(tree.path("MSG.ASC"));
                std::filesystem::remove(tree.path("MSG.ANS"));
                if (c.ascii_exists)
                        tree.write("MSG.ASC", "ascii");
                if (c.ansi_exists)
                        tree.write("MSG.ANS", "ansi");
                console.stdout_bytes.clear();
                line.sent.clear();
                const fakes::CallerRecords r =
                    fakes::john_smith(tree.state.host_path, c.ansi);
                EXPECT_EQ(shown(r), c.shown != nullptr);
                // A null stands for no output; it becomes "" here because a std::string must not
                // be compared with a null pointer.
                EXPECT_EQ(console.stdout_bytes, c.shown ? c.shown : "");
                EXPECT_EQ(line.sent, c.shown ? c.shown : "");
        }
}

TEST_F(TemplateTest, LocalCallerSeesItOnTheScreenOnly)
{
        // Has to come before show(), which asks caller() for the caller.
        make_local();
        tree.write("MSG.ASC", "Hello %nf\n");
        show(fakes::john_smith(tree.state.host_path, false));
        EXPECT_EQ(console.stdout_bytes, "Hello JOHN\n");
        EXPECT_FALSE(line.touched());
}

} // namespace
} // namespace dialogue_test
