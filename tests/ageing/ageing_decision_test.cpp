/*
 * Pins down the ageing decision, the warning window and the reading of the first call date. The
 * first two run tables of cases against a fixed moment, so the clock of the machine does not
 * matter. The date reader is held against the C library's sscanf, first on chosen strings and then
 * on every short string of a small alphabet, so the expected answers there are computed and not
 * written out.
 */
#include "ageing/ageing_decision.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using platform::set_field_text;

constexpr std::int32_t day = 86400;
// 22 December 2026, 10:00 UTC; the date is given to the decision as it is.
constexpr std::int32_t now = 1797933600;
// The same day as `now`, with the year counted from 1900, so 126 is 2026 and the text 12-22-126
// means today. The two constants must be changed together.
constexpr platform::LocalTime today{126, 12, 22, 10, 0, 0, 2};

// One row of the table. The last change is given as an age, so a negative one lies in the future;
// without a history record it has no effect.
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

// The rows sit on the edges of the rule. At a frequency of 30, an age of 29 days 23 hours counts
// as 29 whole days and leaves 1, while exactly 30 days is due. Ages below zero are cut towards
// zero: half a day ahead counts as 0 and leaves 30, a day and a half ahead counts as -1 and leaves
// 31. An excluded level wins over a first call, and a blank frequency works as 30.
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
                // New records in each round, so no field of one case reaches the next.
                ConfigRecord config;
                set_field_text(config.change_days, c.change_days);
                set_field_text(config.excluded_levels, "0S");
                UserRecord user;
                user.access_level = c.level;
                set_field_text(user.first_call_date, c.first_call);
                HistoryRecord history;
                // Turns the age into a time. The expired row gives `now` as its age, so the stored
                // value becomes 0, the mark of a change that is due.
                history.last_change           = now - c.last_change;
                // A null history stands for a user without a record; the filled-in one is then
                // left unused.
                const AgeingDecision decision = decide_ageing(
                    config, user, c.with_history ? &history : nullptr, now,
                    today);
                EXPECT_EQ(decision.state, c.state);
                EXPECT_EQ(decision.days_left, c.days_left);
        }
}

TEST(AgeingDecision, WarningWindowIsTheLastDaysBeforeTheDay)
{
        // The window includes its own length: with 7, a user with 7 days left is warned and one
        // with 8 is not. A window of 0 warns nobody, even with one day left, and states other than
        // days_left are not warned whatever the window.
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

// The date as the C library's sscanf reads it with "%d-%d-%d", which the
// decision must match for every input.
// A local date at midnight; the first-call rule looks at the date alone.
platform::LocalTime on(int year_since_1900, int month, int day_of_month)
{
        // Takes year, month, day as LocalTime orders them, whereas the text of a date runs month,
        // day, year.
        return {year_since_1900, month, day_of_month, 0, 0, 0, 0};
}

// All three numbers must be read before they are compared. Text after the third is ignored, so
// 12-22-126junk still matches 22 December 2026.
bool first_call_by_sscanf(const std::string& date,
                          const platform::LocalTime& when)
{
        int month = 0, day_of_month = 0, year = 0;
        return std::sscanf(date.c_str(), "%d-%d-%d", &month, &day_of_month,
                           &year) == 3 &&
               month == when.month && day_of_month == when.day &&
               year == when.year_since_1900;
}

// `date` against the days it reads as (when sscanf reads three numbers) and
// the days a looser reading would take it for.
void expect_read_as_sscanf(const std::string& date,
                           std::initializer_list<platform::LocalTime> days)
{
        // Printed with escapes, so that tabs and bytes outside ASCII can be told apart in a
        // failure message.
        SCOPED_TRACE(testing::PrintToString(date));
        int month = 0, day_of_month = 0, year = 0;
        if (std::sscanf(date.c_str(), "%d-%d-%d", &month, &day_of_month,
                        &year) == 3) {
                // Asks about the very day that sscanf read, so each readable string is also tested
                // for a yes. The day need not exist: 12--22-126 reads as day -22.
                EXPECT_TRUE(
                    is_first_call_today(date, on(year, month, day_of_month)));
        }
        for (const platform::LocalTime& when : days)
                EXPECT_EQ(is_first_call_today(date, when),
                          first_call_by_sscanf(date, when));
}

TEST(AgeingDecision, ReadsTheFirstCallDateAsSscanf)
{
        // Blanks are skipped before a number but not before a dash, so "12- 22- 126" reads and "12
        // -22-126" does not. An octal escape ends after three digits, so "\24012" is one byte
        // followed by 12. The long numbers test the cut to an int: 4294967308 is 2^32 + 12 and
        // comes out as 12, but 18446744073709551742, which is 2^64 + 126, is first held at the
        // 64-bit limit and so does not come out as 126.
        const char* const dates[] = {
            "12-22-126", "1-05-93", "01-05-093", " \t\n\v\f\r12-22-126",
            "+12-22-126", "12-+22-+126", "12- 22- 126", "12 -22-126",
            "12-22 -126", "12-22-126junk", "12-22-126-7", "12--22-126",
            "-12-22-126", "12-22-", "12-22", "12", "", " ", "-", "+",
            "+-12-22-126", "12-22-+", "x12-22-126", "\24012-22-126",
            "12\240-22-126", "0x12-22-126", "12.0-22-126",
            // As strtol: held at the 64-bit limits, then cut to an int.
            "4294967308-22-126", "-4294967284-22-126", "2147483648-22-126",
            "-2147483649-22-126", "9223372036854775807-22-126",
            "9223372036854775808-22-126", "-9223372036854775808-22-126",
            "-9223372036854775809-22-126", "99999999999999999999999-22-126",
            "12-22-18446744073709551742", "12-22-0000000000000000000000000126"};
        for (const char* date : dates)
                expect_read_as_sscanf(date,
                                      {today, on(93, 1, 5), on(12, 12, 12)});
        // Every short string of the characters that matter.
        const std::string alphabet = "12-+ \tx";
        std::string date;
        // Seven characters in lengths 1 to 6 make 137256 strings. The shortest readable date, such
        // as 1-1-1, takes five, so six leaves room for one extra sign, blank, digit or stray
        // letter at each place.
        for (int length = 1; length <= 6; ++length) {
                date.assign(length, alphabet[0]);
                for (;;) {
                        // The two days are those of 1-1-1 and 2-1-1, which the alphabet can spell.
                        // The string is tested before it is advanced, so the first one counts too.
                        expect_read_as_sscanf(date, {on(1, 1, 1), on(1, 2, 1)});
                        int at = length - 1;
                        // Counts up like an odometer, the last character fastest. A character with
                        // a successor moves on and ends the loop; the last of the alphabet goes
                        // back to the first and carries to the left, so 11x is followed by 121.
                        for (; at >= 0; --at) {
                                const std::size_t next =
                                    alphabet.find(date[at]) + 1;
                                if (next < alphabet.size()) {
                                        date[at] = alphabet[next];
                                        break;
                                }
                                date[at] = alphabet[0];
                        }
                        // The carry ran off the left end, so the string just tested was all x, the
                        // last of its length.
                        if (at < 0)
                                break;
                }
        }
}

} // namespace
