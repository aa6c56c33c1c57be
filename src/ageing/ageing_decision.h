// The rules that decide whether a user is asked for a new password: the
// excluded access levels, the day of the first call and the day count. Pure:
// the run and the sysop's status list decide through them alike.
#pragma once

#include "platform/process/clock.h"
#include "records/config_record.h"
#include "records/history_record.h"
#include "records/user_record.h"

#include <cstdint>
#include <string>

// True when the access level is one of the characters of excluded_levels,
// blanks included, compared byte for byte.
bool is_excluded(const ConfigRecord& config, char access_level);

// True when first_call_date ("m-d-y", y the years since 1900) is `today`;
// a date that does not give three numbers never is.
bool is_first_call_today(const std::string& first_call_date,
                         const platform::LocalTime& today);

// Whole days from `since` to `now`, truncated toward zero (negative when the
// clock was set back).
std::int32_t days_between(std::int32_t since, std::int32_t now);

enum class AgeingState {
        excluded,   // never asked: the level is excluded
        first_call, // not asked on the day of the first call
        no_history, // no history record yet: the call makes one and asks
        days_left,  // not yet due
        due,        // asked for a new password
};

struct AgeingDecision
{
        AgeingState state;
        std::int32_t days_left = 0; // of days_left: the frequency less the days
};

// The decision for `user`, in the run's order: excluded, first call, then
// the history record (none given: no_history) and its day count. `today` is
// the local date of `now`.
AgeingDecision decide_ageing(const ConfigRecord& config, const UserRecord& user,
                             const HistoryRecord* history, std::int32_t now,
                             const platform::LocalTime& today);

// Whether a user not yet due is offered the change now: `warn_days` or
// fewer days are left (0 offers it never).
bool in_warning_window(const AgeingDecision& decision, int warn_days);
