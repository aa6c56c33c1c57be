// The records of one caller, as the dialogue and run tests use them.
#pragma once

#include "records/caller_info.h"
#include "records/config_record.h"
#include "records/history_record.h"
#include "records/user_record.h"

#include <cstdint>
#include <string>

namespace fakes {

// Friday 1 March 2024, 9:05 UTC.
constexpr std::int64_t fixed_now = 1709283900;
// Tuesday 14 November 2023, 22:13:20 UTC.
constexpr std::int32_t last_changed_at = 1700000000;
// Sunday 4 July 2021 and Sunday 25 December 2022, UTC.
constexpr std::int32_t set_on_2_at = 1625400000;
constexpr std::int32_t set_on_3_at = 1671928200;

struct CallerRecords
{
        ConfigRecord config;
        CallerInfo caller;
        UserRecord user;
        HistoryRecord history;
};

// JOHN SMITH (user "John Smith", password "OLDPW", h_text "Boston"), with
// the remembered passwords PASS1 (set on LAST_CHANGE), PASS2 and PASS3;
// the message files MSG.ASC and MSG.ANS of the host path.
CallerRecords john_smith(const std::string& host_path, bool ansi);

} // namespace fakes
