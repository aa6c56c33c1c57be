/*
 * Checks how the command interpreter is picked from the environment: each row sets both variables
 * in a fresh fake environment, then compares the one path returned.
 */
#include "platform/shell.h"

#include "fakes/fake_environment.h"
#include "platform/environment.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct InterpreterCase
{
        // An unset variable (nullopt) and an empty one count alike: with COMSPEC empty and SHELL
        // at /bin/bash the answer is /bin/bash, and /bin/sh remains when both give nothing.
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
