/*
 * Checks which command-line words is_config_word takes as a call for the configuration editor.
 */
#include "startup/start_up.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, ConfigWords)
{
        // One leading dash or slash is allowed, case is ignored and anything may follow CONFIG.
        // "--config" fails because a dash is still in front after the first.
        const struct
        {
                const char* argument;
                bool editor;
        } cases[] = {
            {"CONFIG",    true },
            {"config",    true },
            {"CONFIGURE", true },
            {"/CONFIG",   true },
            {"-config",   true },
            {"/Configx",  true },
            {"CONF",      false},
            {"/CONF",     false},
            {"XCONFIG",   false},
            {"CONFIG-",   true },
            {"",          false},
            {"--config",  false},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.argument);
                EXPECT_EQ(is_config_word(c.argument), c.editor);
        }
}

} // namespace
