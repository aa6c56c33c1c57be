#include "platform/console/shell.h"

#include "fakes/fake_environment.h"
#include "fakes/fake_file_io.h"
#include "fakes/fake_hand_off.h"
#include "fakes/host_tree.h"
#include "platform/process/environment.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using Call = fakes::FakeFileIo::Call;

// An interpreter that leaves a mark when it runs, named by COMSPEC either
// with its directory or bare, to be looked up on the PATH.
class Shell : public ::testing::Test
{
protected:
        fakes::HostTree tree;
        fakes::FakeEnvironment environment;
        fakes::FakeHandOff terminal;

        void SetUp() override
        {
                tree.write("COMSPEC.SH",
                           "#!/bin/sh\n: > '" + tree.path("RAN") + "'\n", 0755);
                platform::set_env("PATH", "/nonexistent:" + tree.dir());
        }
        // The shell run with its reminder on standard output caught.
        bool run()
        {
                testing::internal::CaptureStdout();
                const bool ran =
                    platform::run_interactive_shell(terminal, "reminder");
                testing::internal::GetCapturedStdout();
                return ran;
        }
};

// The interpreter is found only when the file is there and may be run: a
// file system that cannot tell either starts nothing and keeps the
// terminal.
TEST_F(Shell, AnInterpreterThatCannotBeCheckedIsNotStarted)
{
        const struct
        {
                const char* what;
                Call call;
                const char* comspec;
        } cases[] = {
            {"stat, named with its directory",   Call::stat,   "path"      },
            {"access, named with its directory", Call::access, "path"      },
            {"stat, found on the PATH",          Call::stat,   "COMSPEC.SH"},
            {"access, found on the PATH",        Call::access, "COMSPEC.SH"},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.what);
                const std::string comspec = c.comspec == std::string("path")
                                                ? tree.path("COMSPEC.SH")
                                                : c.comspec;
                platform::set_env("COMSPEC", comspec);
                fakes::FakeFileIo io;
                io.only_file("COMSPEC.SH");
                io.fail(c.call, 1, fakes::FakeFileIo::always);
                EXPECT_FALSE(run());
                EXPECT_GE(io.calls(c.call), 1);
                EXPECT_FALSE(tree.exists("RAN"));
        }
        EXPECT_EQ(terminal.suspends, 0);
        EXPECT_EQ(terminal.resumes, 0);

        // The same interpreter, checked without a fault, runs.
        EXPECT_TRUE(run());
        EXPECT_TRUE(tree.exists("RAN"));
        EXPECT_EQ(terminal.suspends, 1);
        EXPECT_EQ(terminal.resumes, 1);
}

struct InterpreterCase
{
        std::optional<std::string> comspec;
        std::optional<std::string> shell;
        std::string expected;
};

TEST(CommandInterpreter, ComspecThenShellThenBinSh)
{
        const InterpreterCase cases[] = {
            {"/x/command", "/bin/bash",  "/x/command"},
            {std::nullopt, "/bin/bash",  "/bin/bash" },
            {"",           "/bin/bash",  "/bin/bash" },
            {std::nullopt, std::nullopt, "/bin/sh"   },
            {"",           "",           "/bin/sh"   },
        };
        for (const InterpreterCase& c : cases) {
                SCOPED_TRACE(c.comspec.value_or("(unset)") + " " +
                             c.shell.value_or("(unset)"));
                fakes::FakeEnvironment environment;
                platform::set_env("COMSPEC", c.comspec);
                platform::set_env("SHELL", c.shell);
                EXPECT_EQ(platform::command_interpreter(), c.expected);
        }
}

} // namespace
