#include "ageing/ageing_decision.h"

#include <cmath>
#include <cstdint>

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

namespace {

// One "%d" of the C library's scanf, from `at`: blanks skipped, a sign, at
// least one digit. The digits are taken as strtol takes them, held at the
// 64-bit limits, and the value then cut to an int as scanf stores it. Gives
// where the number ends, or nullptr when there is none. A list of every
// user asks this of each, so it is done by hand.
const char* scan_number(const char* at, int& number)
{
        while (*at == ' ' || (*at >= '\t' && *at <= '\r'))
                ++at;
        const bool negative = *at == '-';
        if (*at == '-' || *at == '+')
                ++at;
        if (*at < '0' || *at > '9')
                return nullptr;
        constexpr std::uint64_t most = std::uint64_t{1} << 63;
        const std::uint64_t limit    = negative ? most : most - 1;
        // Up to `safe`, another digit cannot pass either limit.
        constexpr std::uint64_t safe = (most - 1) / 10 - 1;
        std::uint64_t value          = 0;
        for (; *at >= '0' && *at <= '9'; ++at) {
                const auto digit = static_cast<std::uint64_t>(*at - '0');
                if (value <= safe)
                        value = value * 10 + digit;
                else
                        value = value > (limit - digit) / 10
                                    ? limit
                                    : value * 10 + digit;
        }
        const std::uint64_t stored = negative ? 0 - value : value;
        number = static_cast<int>(static_cast<std::uint32_t>(stored));
        return at;
}

} // namespace

// As sscanf with "%d-%d-%d": a minus sign between the numbers, right after
// the one before.
bool is_first_call_today(const std::string& first_call_date,
                         const platform::LocalTime& today)
{
        int month = 0, day = 0, year = 0;
        const char* at = scan_number(first_call_date.c_str(), month);
        if (at == nullptr || *at != '-')
                return false;
        at = scan_number(at + 1, day);
        if (at == nullptr || *at != '-')
                return false;
        return scan_number(at + 1, year) != nullptr && month == today.month &&
               day == today.day && year == today.year_since_1900;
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
