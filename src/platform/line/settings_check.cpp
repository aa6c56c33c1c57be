#include "platform/line/settings_check.h"

#include "platform/process/decimal_text.h"
#include "platform/process/environment.h"
#include "platform/process/password_settings.h"

#include <string_view>

namespace platform {
namespace {

constexpr int longest_idle_seconds = 86'400; // one day

// The seconds that a value of ROTAKEY_IDLE_SECONDS names: a whole number
// from 0 to 86400, digits only; nullopt for anything else.
std::optional<int> idle_seconds_of(std::string_view value)
{
        return plain_decimal(value, longest_idle_seconds);
}

} // namespace

std::vector<BadSetting> bad_settings()
{
        std::vector<BadSetting> bad;
        const char* const idle = "ROTAKEY_IDLE_SECONDS";
        if (const auto value = get_env(idle); value && !idle_seconds_of(*value))
                bad.push_back(
                    {idle, *value, "Must Be A Whole Number From 0 To 86400"});
        const char* const telnet = "ROTAKEY_TELNET";
        if (const auto value = get_env(telnet);
            value && *value != "" && *value != "0" && *value != "1")
                bad.push_back({telnet, *value, "Must Be Empty, 0 Or 1"});
        const char* const strength = "ROTAKEY_STRENGTH";
        if (const auto value = get_env(strength); value && !strength_of(*value))
                bad.push_back({strength, *value,
                               "Must Be Empty Or A Whole Number From 0 To 4"});
        const char* const warn = "ROTAKEY_WARN_DAYS";
        if (const auto value = get_env(warn); value && !warn_days_of(*value))
                bad.push_back(
                    {warn, *value,
                     "Must Be Empty Or A Whole Number From 0 To 999"});
        return bad;
}

std::optional<BadSetting> check_settings()
{
        const std::vector<BadSetting> bad = bad_settings();
        if (bad.empty())
                return std::nullopt;
        return bad.front();
}

LineSettings line_settings()
{
        LineSettings settings;
        if (const auto idle = get_env("ROTAKEY_IDLE_SECONDS"))
                settings.idle_seconds =
                    idle_seconds_of(*idle).value_or(settings.idle_seconds);
        settings.telnet = get_env("ROTAKEY_TELNET") == "1";
        return settings;
}

} // namespace platform
