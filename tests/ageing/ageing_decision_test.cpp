#include "ageing/ageing_decision.h"

#include <gtest/gtest.h>

namespace {

using platform::set_field_text;

constexpr std::int32_t day = 86400;
// 22 December 2026, 10:00 UTC; the date is given to the decision as it is.
constexpr std::int32_t now = 1797933600;
constexpr platform::LocalTime today{126, 12, 22, 10, 0, 0, 2};

struct Case
{
        const char* what;
        const char* change_days;
        char level;
        const char* first_call;
        bool with_history;
        std::int32_t last_change; // seconds before now
        AgeingState state;
        std::int32_t days_left;
};

const Case cases[] = {
    {"excluded level",                      " 30", 'S', "1-05-93",   true,  45 * day,
     AgeingState::excluded,                                                                                         0 },
    {"excluded on the first call",          " 30", 'S', "12-22-126", false, 0,
     AgeingState::excluded,                                                                                         0 },
    {"first call today",                    " 30", '5', "12-22-126", false, 0,
     AgeingState::first_call,                                                                                       0 },
    {"no history record",                   " 30", '5', "1-05-93",   false, 0,
     AgeingState::no_history,                                                                                       0 },
    {"29 days 23 hours",                    " 30", '5', "1-05-93",   true,  29 * day + 23 * 3600,
     AgeingState::days_left,                                                                                        1 },
    {"exactly 30 days",                     " 30", '5', "1-05-93",   true,  30 * day,             AgeingState::due,
     0                                                                                                                },
    {"expired (last change 0)",             " 30", '5', "1-05-93",   true,  now,
     AgeingState::due,                                                                                              0 },
    {"half a day ahead",                    " 30", '5', "1-05-93",   true,  -day / 2,
     AgeingState::days_left,                                                                                        30},
    {"a day and a half ahead",              " 30", '5', "1-05-93",   true,  -3 * day / 2,
     AgeingState::days_left,                                                                                        31},
    {"frequency 0",                         "  0", '5', "1-05-93",   true,  0,                    AgeingState::due, 0 },
    {"no number: thirty days",              "   ", '5', "1-05-93",   true,  29 * day,
     AgeingState::days_left,                                                                                        1 },
    {"first call date of no three numbers", " 30", '5', "12/22/126", false, 0,
     AgeingState::no_history,                                                                                       0 },
};

TEST(AgeingDecision, DecidesAsTheRun)
{
        for (const Case& c : cases) {
                SCOPED_TRACE(c.what);
                ConfigRecord config;
                set_field_text(config.change_days, c.change_days);
                set_field_text(config.excluded_levels, "0S");
                UserRecord user;
                user.access_level = c.level;
                set_field_text(user.first_call_date, c.first_call);
                HistoryRecord history;
                history.last_change           = now - c.last_change;
                const AgeingDecision decision = decide_ageing(
                    config, user, c.with_history ? &history : nullptr, now,
                    today);
                EXPECT_EQ(decision.state, c.state);
                EXPECT_EQ(decision.days_left, c.days_left);
        }
}

TEST(AgeingDecision, WarningWindowIsTheLastDaysBeforeTheDay)
{
        const struct
        {
                const char* what;
                AgeingDecision decision;
                int warn_days;
                bool warned;
        } windows[] = {
            {"as many days left as the window",
             {AgeingState::days_left, 7},
             7,                                                                     true },
            {"one day left",                    {AgeingState::days_left, 1},   7,   true },
            {"one day more than the window",
             {AgeingState::days_left, 8},
             7,                                                                     false},
            {"no window",                       {AgeingState::days_left, 1},   0,   false},
            {"due",                             {AgeingState::due},            7,   false},
            {"no history record",               {AgeingState::no_history},     7,   false},
            {"excluded",                        {AgeingState::excluded},       7,   false},
            {"first call",                      {AgeingState::first_call},     7,   false},
            {"the widest window",               {AgeingState::days_left, 999}, 999, true },
        };
        for (const auto& c : windows) {
                SCOPED_TRACE(c.what);
                EXPECT_EQ(in_warning_window(c.decision, c.warn_days), c.warned);
        }
}

} // namespace
