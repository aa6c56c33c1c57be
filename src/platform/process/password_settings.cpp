#include "platform/process/password_settings.h"

#include "platform/process/decimal_text.h"
#include "platform/process/environment.h"

namespace platform {
namespace {

std::optional<int> off_or_at_most(std::string_view value, int largest)
{
        if (value.empty())
                return 0;
        return plain_decimal(value, largest);
}

std::optional<int> setting(const char* name,
                           std::optional<int> (*parse)(std::string_view))
{
        const auto value = get_env(name);
        if (!value)
                return 0;
        return parse(*value);
}

} // namespace

std::optional<int> strength_of(std::string_view value)
{
        return off_or_at_most(value, strongest);
}

std::optional<int> warn_days_of(std::string_view value)
{
        return off_or_at_most(value, longest_warning);
}

int least_strength()
{
        return setting("ROTAKEY_STRENGTH", strength_of).value_or(0);
}

int warn_days()
{
        return setting("ROTAKEY_WARN_DAYS", warn_days_of).value_or(0);
}

// Cold: kept with the rarely run code, so that the many runs that check no
// password map no more of the program than before.
[[gnu::cold]] std::optional<std::string> password_settings_text()
{
        const auto strength = setting("ROTAKEY_STRENGTH", strength_of);
        const auto days     = setting("ROTAKEY_WARN_DAYS", warn_days_of);
        if (!strength || !days || (*strength == 0 && *days == 0))
                return std::nullopt;
        std::string text = "Password policy: ";
        text += *strength == 0 ? "no least strength"
                               : "least strength " + std::to_string(*strength) +
                                     " of 4 (ROTAKEY_STRENGTH)";
        text += *days == 0 ? ", no change offered ahead"
                           : ", the change offered " + std::to_string(*days) +
                                 (*days == 1 ? " day" : " days") +
                                 " ahead (ROTAKEY_WARN_DAYS)";
        return text;
}

} // namespace platform
