// A problem with the host or the control file ends the run: each is told on
// the screen and on standard error, with its exit code.
#include "run/problem_notices.h"

#include "fakes/fake_sysop_console.h"
#include "fakes/host_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace {

using Problem = std::variant<HostProblem, ConfigProblem>;

// Picks the teller by which alternative the variant holds. A host problem is told with the console
// alone, while a control file problem is handed the whole run state.
ExitCode tell(const RunState& state, const Problem& problem)
{
        if (const auto* host = std::get_if<HostProblem>(&problem))
                return tell_host_problem(*state.console, *host);
        // get_if gave null and the variant has just two alternatives, so std::get cannot throw
        // here.
        return tell_config_problem(state, std::get<ConfigProblem>(problem));
}

TEST(ProblemNotices, EachIsToldWithItsExitCode)
{
        // 74 characters with the closing backslash. The case below expects the value in full on
        // standard error, not cut to fit.
        const std::string gtpath = std::string(73, 'A') + "\\";
        const std::string shorten_gtpath =
            "Map A Drive Letter (ROTAKEY_DRIVE_X) To Shorten It";
        const std::string shorten_sm =
            "Shorten The SM= Line (Map A Drive Letter)";
        // One string serves as the window text and as the line on standard error. It has to
        // outlive the table, which keeps only its c_str() pointer in `shown`.
        const std::string unconfirmed =
            "ROTAKEY.CTL Was Written, But The Disk Did Not Confirm It";
        // clang-format off
        const struct
        {
                const char* what;
                Problem problem;
                ExitCode exit_code;
                int row;           // of the screen, where the window shows...
                const char* shown; // ...this text
                // The one line on standard error; a file that cannot be
                // opened goes on with where it lies and why.
                std::string stderr_line;
        } cases[] = {
            {"GTPATH unset", HostProblem{NoGtpath{}},
             ExitCode::no_gtpath, 12, "GTPATH Environment Variable",
             "GTPATH Environment Variable Has Not Been Set"},
            {"GTPATH too long",
             HostProblem{GtpathTooLong{{"GTPATH", gtpath, shorten_gtpath}}},
             ExitCode::no_gtpath, 11, "GTPATH Is Too Long",
             "GTPATH Is Too Long " + gtpath + ' ' + shorten_gtpath},
            {"GT.CNF unreadable", HostProblem{GtCnfFailed{"C:\\GT\\GT.CNF"}},
             ExitCode::cannot_open, 13, "C:\\GT\\GT.CNF",
             "Unable To Open C:\\GT\\GT.CNF"},
            {"BB= too long",
             HostProblem{TooLong{"BB= In GT.CNF", "C:\\BBS\\",
                                 "Shorten The BB= Line"}},
             ExitCode::cannot_open, 11, "BB= In GT.CNF Is Too Long",
             "BB= In GT.CNF Is Too Long C:\\BBS\\ Shorten The BB= Line"},
            {"control file not had", ConfigProblem{ControlFileFailed{}},
             ExitCode::cannot_open, 13, "ROTAKEY.CTL",
             "Unable To Open ROTAKEY.CTL"},
            {"GT.CNF unreadable for the defaults",
             ConfigProblem{GtCnfFailed{"C:\\GT\\GT.CNF"}},
             ExitCode::cannot_open, 13, "C:\\GT\\GT.CNF",
             "Unable To Open C:\\GT\\GT.CNF"},
            {"SM= too long",
             ConfigProblem{TooLong{"SM= In GT.CNF", "C:\\MSGS\\", shorten_sm}},
             ExitCode::cannot_open, 11, "Is Too Long",
             "SM= In GT.CNF Is Too Long C:\\MSGS\\ " + shorten_sm},
            {"control file written, flush failed",
             ConfigProblem{ControlFileUnconfirmed{}},
             ExitCode::cannot_open, 12, unconfirmed.c_str(),
             unconfirmed},
        };
        // clang-format on
        for (const auto& c : cases) {
                SCOPED_TRACE(c.what);
                // A new console for each case, so the count of one line below cannot include a
                // line from the case before. It is declared before the tree and so outlives the
                // state that points at it.
                fakes::FakeSysopConsole console;
                fakes::HostTree tree;
                tree.state.console = &console.told;
                EXPECT_EQ(tell(tree.state, c.problem), c.exit_code);
                // Looks for the text anywhere in the row, so the column where the window puts it
                // is not checked.
                EXPECT_NE(console.row_text(c.row).find(c.shown),
                          std::string::npos)
                    << console.row_text(c.row);
                // Stops the test on failure, because the next step reads element 0.
                ASSERT_EQ(console.stderr_lines.size(), 1u);
                const std::string& line = console.stderr_lines[0];
                // "Unable To Open ROTAKEY.CTL" is 26 characters, so only the first 26 of the line
                // are compared and what follows them may vary. A line that is too short still
                // fails, as substr returns what there is.
                if (c.stderr_line.starts_with("Unable To Open "))
                        EXPECT_EQ(line.substr(0, c.stderr_line.size()),
                                  c.stderr_line);
                else
                        EXPECT_EQ(line, c.stderr_line);
        }
}

} // namespace
