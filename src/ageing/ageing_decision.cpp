#include "ageing/ageing_decision.h"

#include <cmath>
#include <cstdio>

bool is_excluded(const ConfigRecord& config, char access_level)
{
        for (char level : config.excluded_levels) {
                if (level == '\0')
                        return false;
                if (level == access_level)
                        return true;
        }
        return false;
}

bool is_first_call_today(const std::string& first_call_date,
                         const platform::LocalTime& today)
{
        int month = 0, day = 0, year = 0;
        return std::sscanf(first_call_date.c_str(), "%d-%d-%d", &month, &day,
                           &year) == 3 &&
               month == today.month && day == today.day &&
               year == today.year_since_1900;
}

std::int32_t days_between(std::int32_t since, std::int32_t now)
{
        const double days = (static_cast<double>(now) - since) / 86400.0;
        return static_cast<std::int32_t>(std::trunc(days));
}

AgeingDecision decide_ageing(const ConfigRecord& config, const UserRecord& user,
                             const HistoryRecord* history, std::int32_t now,
                             const platform::LocalTime& today)
{
        if (is_excluded(config, user.access_level))
                return {AgeingState::excluded};
        if (is_first_call_today(platform::field_text(user.first_call_date),
                                today))
                return {AgeingState::first_call};
        if (history == nullptr)
                return {AgeingState::no_history};
        // Both signed 32-bit: a frequency of three digits and a day count of
        // a 32-bit time difference cannot overflow.
        const std::int32_t left =
            change_frequency(config) - days_between(history->last_change, now);
        if (left > 0)
                return {AgeingState::days_left, left};
        return {AgeingState::due};
}

bool in_warning_window(const AgeingDecision& decision, int warn_days)
{
        return decision.state == AgeingState::days_left &&
               decision.days_left <= warn_days;
}
