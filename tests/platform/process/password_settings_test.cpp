/*
 * Checks ROTAKEY_STRENGTH and ROTAKEY_WARN_DAYS in three places: the check that refuses bad texts,
 * the functions that read the numbers, and the line of text that sums them up. For the first two,
 * expect_setting() walks a table for one setting, asks check_settings() about each text and calls
 * the reader only for those that passed. The summary has its own table, because it depends on both
 * settings at once.
 */
#include "platform/process/password_settings.h"

#include "fakes/fake_environment.h"
#include "platform/line/settings_check.h"
#include "platform/process/environment.h"

#include <gtest/gtest.h>

namespace {

// A row without a `setting` must have a `value`: the refusal is compared with that text, and an
// absent variable has none to compare.
struct Case
{
        std::optional<std::string> value;
        std::optional<int> setting; // nullopt: refused
};

// Each setting alone: its value as read, or its refusal by the check that
// runs before any file is opened.
void expect_setting(const char* name, int (*read)(),
                    const std::vector<Case>& cases)
{
        for (const Case& c : cases) {
                SCOPED_TRACE(std::string(name) + "=" +
                             c.value.value_or("(unset)"));
                fakes::FakeEnvironment environment;
                platform::set_env(name, c.value);
                const auto bad = platform::check_settings();
                if (!c.setting) {
                        // On failure this leaves expect_setting() at once, so the remaining rows
                        // of that table are not tried.
                        ASSERT_TRUE(bad);
                        EXPECT_EQ(bad->name, name);
                        EXPECT_EQ(bad->value, *c.value);
                        continue;
                }
                EXPECT_FALSE(bad);
                // The reader is called while this case's environment is still in place, as it
                // takes no argument and has to look the setting up itself.
                EXPECT_EQ(read(), *c.setting);
        }
}

TEST(PasswordSettings, StrengthIsOffOrAScoreFrom1To4)
{
        // Leading zeros are allowed, so "04" is 4, while 5 is just past the top score. "2.0" and "
        // 2" are refused although a looser reader would see a 2 in them.
        expect_setting("ROTAKEY_STRENGTH", platform::least_strength,
                       {
                           {std::nullopt, 0           },
                           {"",           0           },
                           {"0",          0           },
                           {"1",          1           },
                           {"04",         4           },
                           {"5",          std::nullopt},
                           {"-1",         std::nullopt},
                           {"2.0",        std::nullopt},
                           {" 2",         std::nullopt},
                           {"high",       std::nullopt},
        });
}

TEST(PasswordSettings, WarnDaysIsOffOrFrom1To999)
{
        // 999 is the last value accepted and 1000 the first one refused. A unit or a plus sign
        // makes the whole text invalid, so "7d" is not read as 7.
        expect_setting("ROTAKEY_WARN_DAYS", platform::warn_days,
                       {
                           {std::nullopt, 0           },
                           {"",           0           },
                           {"0",          0           },
                           {"7",          7           },
                           {"999",        999         },
                           {"1000",       std::nullopt},
                           {"7d",         std::nullopt},
                           {"+7",         std::nullopt},
        });
}

TEST(PasswordSettings, TheSysopsLineSaysWhatIsSet)
{
        const struct
        {
                std::optional<std::string> strength, days;
                // With both settings off there is no line at all, hence nullopt. Once one is on,
                // the line mentions both but names in brackets only the variable that is set, and
                // it writes "1 day" but "7 days".
                std::optional<std::string> text;
        } cases[] = {
            {std::nullopt, std::nullopt, std::nullopt         },
            {"0",          "",           std::nullopt         },
            {"2",          std::nullopt,
             "Password policy: least strength 2 of 4 (ROTAKEY_STRENGTH), no "
             "change offered ahead"                           },
            {std::nullopt, "1",
             "Password policy: no least strength, the change offered 1 day "
             "ahead (ROTAKEY_WARN_DAYS)"                      },
            {"4",          "7",
             "Password policy: least strength 4 of 4 (ROTAKEY_STRENGTH), the "
             "change offered 7 days ahead (ROTAKEY_WARN_DAYS)"},
 // A value it cannot have is the settings check's to name.
            {"9",          "7",          std::nullopt         },
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.strength.value_or("(unset)") + " / " +
                             c.days.value_or("(unset)"));
                fakes::FakeEnvironment environment;
                platform::set_env("ROTAKEY_STRENGTH", c.strength);
                platform::set_env("ROTAKEY_WARN_DAYS", c.days);
                // For "9" and "7" the days alone would be valid, but one bad setting is enough to
                // suppress the whole line.
                EXPECT_EQ(platform::password_settings_text(), c.text);
        }
}

} // namespace
