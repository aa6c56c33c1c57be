/*
 * Puts good and bad texts into ROTAKEY_IDLE_SECONDS and ROTAKEY_TELNET and checks the two
 * functions that read them. check_settings() gives back the name and text of a refused setting, or
 * nothing; line_settings() turns accepted texts into the values a line works with. A
 * FakeEnvironment is made for each case before the settings are put in, and nullopt stands for a
 * setting that is absent.
 */
#include "platform/line/settings_check.h"

#include "fakes/fake_environment.h"
#include "platform/process/environment.h"

#include <gtest/gtest.h>

namespace {

TEST(SettingsCheck, RefusesWhatIsNoValueOfTheSetting)
{
        // The idle time is made of digits alone, from 0 to 86400, and leading zeros are allowed.
        // Signs, blanks, units and fractions are refused, not cut off: "2s" does not count as 2.
        // The text of twenty nines is too large even for 64 bits and has to be refused, not
        // wrapped into range.
        const struct
        {
                std::optional<std::string> idle_seconds, telnet;
                const char* refused; // the setting named, or null
        } cases[] = {
            {std::nullopt,           std::nullopt, nullptr               },
            {"0",                    "",           nullptr               },
            {"86400",                "0",          nullptr               },
            {"007",                  "1",          nullptr               },
            {"86401",                std::nullopt, "ROTAKEY_IDLE_SECONDS"},
            {"abc",                  std::nullopt, "ROTAKEY_IDLE_SECONDS"},
            {"-5",                   std::nullopt, "ROTAKEY_IDLE_SECONDS"},
            {"2s",                   std::nullopt, "ROTAKEY_IDLE_SECONDS"},
            {"1.5",                  std::nullopt, "ROTAKEY_IDLE_SECONDS"},
            {"+5",                   std::nullopt, "ROTAKEY_IDLE_SECONDS"},
            {"",                     std::nullopt, "ROTAKEY_IDLE_SECONDS"},
            {" 5",                   std::nullopt, "ROTAKEY_IDLE_SECONDS"},
            {"99999999999999999999", std::nullopt, "ROTAKEY_IDLE_SECONDS"},
            {std::nullopt,           "yes",        "ROTAKEY_TELNET"      },
            {std::nullopt,           "2",          "ROTAKEY_TELNET"      },
            {std::nullopt,           " 1",         "ROTAKEY_TELNET"      },
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.idle_seconds.value_or("unset") + " / " +
                             c.telnet.value_or("unset"));
                fakes::FakeEnvironment environment;
                platform::set_env("ROTAKEY_IDLE_SECONDS", c.idle_seconds);
                platform::set_env("ROTAKEY_TELNET", c.telnet);
                const auto bad = platform::check_settings();
                if (c.refused == nullptr) {
                        EXPECT_FALSE(bad);
                        // An accepted case leaves `bad` empty, so the checks of its members must
                        // not be reached.
                        continue;
                }
                ASSERT_TRUE(bad);
                EXPECT_EQ(bad->name, c.refused);
                // The refusal has to carry the text exactly as it was set. The setting named is
                // the one with a value in that row, so the dereference below is valid.
                const auto& value =
                    bad->name == "ROTAKEY_TELNET" ? c.telnet : c.idle_seconds;
                EXPECT_EQ(bad->value, *value);
        }
}

TEST(LineSettings, AsTheEnvironmentHoldsThem)
{
        // Holds only texts that check_settings() accepts. An absent idle time means 300 seconds,
        // but a written "0" stays 0 and does not fall back to 300; telnet is on only for "1".
        const struct
        {
                std::optional<std::string> idle_setting, telnet_setting;
                int seconds;
                bool telnet;
        } cases[] = {
            {std::nullopt, std::nullopt, 300,   false},
            {"0",          "",           0,     false},
            {"007",        "0",          7,     false},
            {"86400",      "1",          86400, true },
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.idle_setting.value_or("unset") + " / " +
                             c.telnet_setting.value_or("unset"));
                fakes::FakeEnvironment environment;
                platform::set_env("ROTAKEY_IDLE_SECONDS", c.idle_setting);
                platform::set_env("ROTAKEY_TELNET", c.telnet_setting);
                const platform::LineSettings settings =
                    platform::line_settings();
                EXPECT_EQ(settings.idle_seconds, c.seconds);
                EXPECT_EQ(settings.telnet, c.telnet);
        }
}

} // namespace
