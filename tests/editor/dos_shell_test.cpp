/*
 * Runs dos_shell with a script in COMSPEC's place and looks at what it leaves behind. The script
 * writes its PROMPT and the number of its arguments to the file that PROMPT_SEEN names, which
 * seen() reads back. A fake screen and terminal record the rest. EnvSetting objects must stand
 * before run_shell(), as the child inherits the environment, and they give the old values back
 * when a test or case ends.
 */
#include "editor/dos_shell.h"

#include "fakes/fake_hand_off.h"
#include "fakes/fake_screen.h"
#include "fakes/host_tree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets or removes an environment variable for one test and puts the old
// value back afterwards.
class EnvSetting
{
public:
        EnvSetting(const char* name, const std::optional<std::string>& value)
            : name_(name)
        {
                // The old value is copied before set(), because setenv may overwrite or move the
                // text that getenv points to.
                if (const char* old = std::getenv(name))
                        old_ = old;
                set(value);
        }
        ~EnvSetting() { set(old_); }
        // A copy would restore the variable a second time.
        EnvSetting(const EnvSetting&)            = delete;
        EnvSetting& operator=(const EnvSetting&) = delete;

private:
        // No value removes the variable, while "" sets it empty; the prompt cases need both.
        void set(const std::optional<std::string>& value)
        {
                if (value)
                        ::setenv(name_, value->c_str(), 1);
                else
                        ::unsetenv(name_);
        }
        // Kept as a pointer, so the name must outlive the object; the tests pass literals.
        const char* name_;
        std::optional<std::string> old_;
};

std::optional<std::string> env(const char* name)
{
        const char* value = std::getenv(name);
        return value != nullptr ? std::optional<std::string>(value)
                                : std::nullopt;
}

// An interpreter that writes down the PROMPT it was given and ends.
class DosShell : public ::testing::Test
{
protected:
        fakes::FakeScreen screen;
        fakes::FakeHandOff terminal;
        fakes::HostTree tree;

        void SetUp() override
        {
                // ${PROMPT-unset} writes "unset" just when the variable is missing, so an empty
                // PROMPT stays distinct. Mode 0755 lets the script run.
                tree.write("COMSPEC.SH",
                           "#!/bin/sh\nprintf '%s|%s' \"${PROMPT-unset}\" "
                           "\"$#\" > \"$PROMPT_SEEN\"\n",
                           0755);
        }
        std::string seen() const
        {
                return tree.exists("SEEN") ? tree.read("SEEN") : "nothing run";
        }
        // dos_shell with the terminal output caught.
        std::string run_shell()
        {
                testing::internal::CaptureStdout();
                dos_shell(screen, terminal);
                return testing::internal::GetCapturedStdout();
        }
};

struct PromptCase
{
        const char* name;
        std::optional<std::string> before;
        std::string while_running;
        std::string after;
};

const PromptCase prompt_cases[] = {
    {"path and greater-than",  "$P$G",       "EXIT Returns To ROTAKEY$_$P$G", "$P$G"},
    {"unset comes back empty", std::nullopt, "EXIT Returns To ROTAKEY$_",     ""    },
    {"empty",                  "",           "EXIT Returns To ROTAKEY$_",     ""    },
};

TEST_F(DosShell, PromptCarriesTheReminderWhileTheShellRuns)
{
        EnvSetting comspec("COMSPEC", tree.path("COMSPEC.SH"));
        EnvSetting out("PROMPT_SEEN", tree.path("SEEN"));
        for (const PromptCase& c : prompt_cases) {
                SCOPED_TRACE(c.name);
                EnvSetting prompt("PROMPT", c.before);
                const std::string shown = run_shell();
                // The interpreter runs as a shell of its own, with no command.
                EXPECT_EQ(seen(), c.while_running + "|0");
                // env() keeps unset and empty apart, so this pins down that a PROMPT unset before
                // the call is left set to "".
                EXPECT_EQ(env("PROMPT"), std::optional<std::string>(c.after));
                EXPECT_EQ(shown, "EXIT Returns To ROTAKEY\n");
        }
        // One per row of prompt_cases; a new row raises both counts.
        EXPECT_EQ(terminal.suspends, 3);
        EXPECT_EQ(terminal.resumes, 3);
}

TEST_F(DosShell, ReturnsOnAClearedScreenWithTheCursorShapeKept)
{
        EnvSetting comspec("COMSPEC", tree.path("COMSPEC.SH"));
        EnvSetting out("PROMPT_SEEN", tree.path("SEEN"));
        // The x in row 5 is there to be wiped; a row already blank would prove nothing.
        screen.screen.at(5, 5) = {'x', 0x1E};
        screen.cursor_shape(platform::cursor_hidden);
        run_shell();
        EXPECT_EQ(screen.row_text(5), std::string(80, ' '));
        EXPECT_EQ(screen.screen.cursor_shape, platform::cursor_hidden);
}

TEST_F(DosShell, AnInterpreterThatCannotStartRunsNothing)
{
        EnvSetting prompt("PROMPT", "$P$G");
        // Four ways to fail: no such file, a plain file used as a folder, a bare name not on PATH,
        // and a file with no execute bit. None may print the reminder, change PROMPT or hand over
        // the terminal.
        const std::string missing[] = {tree.path("NO-SUCH-SHELL"),
                                       tree.path("COMSPEC.SH") + "/x",
                                       "no-such-shell-on-path"};
        tree.write("NOT-EXECUTABLE", "#!/bin/sh\n", 0644);
        for (const std::string& name : {missing[0], missing[1], missing[2],
                                        tree.path("NOT-EXECUTABLE")}) {
                SCOPED_TRACE(name);
                EnvSetting comspec("COMSPEC", name);
                EXPECT_EQ(run_shell(), "");
                EXPECT_EQ(env("PROMPT"), std::optional<std::string>("$P$G"));
        }
        EXPECT_EQ(terminal.suspends, 0);
        EXPECT_EQ(terminal.resumes, 0);
}

TEST_F(DosShell, AnInterpreterNameIsLookedUpOnThePath)
{
        EnvSetting comspec("COMSPEC", "COMSPEC.SH");
        // The first folder does not exist, so the search has to go on to the second.
        EnvSetting path("PATH", "/nonexistent:" + tree.dir());
        EnvSetting out("PROMPT_SEEN", tree.path("SEEN"));
        EnvSetting prompt("PROMPT", std::nullopt);
        run_shell();
        EXPECT_EQ(seen(), "EXIT Returns To ROTAKEY$_|0");
}

} // namespace
