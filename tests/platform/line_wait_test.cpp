/*
 * Checks that idle_limit_seconds() reads ROTAKEY_IDLE_SECONDS as a plain number of seconds,
 * leading zeros included, and gives 300 when it is absent. A written 0 is a value of its own and
 * does not become 300.
 */
#include "platform/line_wait.h"

#include "fakes/fake_environment.h"
#include "platform/environment.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(IdleLimit, SecondsOfAValidValue)
{
        const struct
        {
                std::optional<std::string> setting;
                int seconds;
        } cases[] = {
            {std::nullopt, 300  },
            {"0",          0    },
            {"007",        7    },
            {"86400",      86400},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.setting.value_or("unset"));
                fakes::FakeEnvironment environment;
                platform::set_env("ROTAKEY_IDLE_SECONDS", c.setting);
                EXPECT_EQ(platform::idle_limit_seconds(), c.seconds);
        }
}

} // namespace
