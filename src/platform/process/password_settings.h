// The sysop's password policy as the environment sets it: how strong a new
// password must be, and how many days ahead the caller is offered the
// change. Each is off (0) when unset, empty or 0.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

constexpr int strongest       = 4;   // the estimate's highest score
constexpr int longest_warning = 999; // days

// The score that a value of ROTAKEY_STRENGTH names: empty or a whole
// number from 0 to 4; nullopt for anything else.
std::optional<int> strength_of(std::string_view value);

// The days that a value of ROTAKEY_WARN_DAYS names: empty or a whole number
// from 0 to 999; nullopt for anything else.
std::optional<int> warn_days_of(std::string_view value);

// ROTAKEY_STRENGTH: the least score a new password must have, 0 for no
// check. A value it cannot have is refused at start-up (check_settings),
// so it never gets here.
int least_strength();

// ROTAKEY_WARN_DAYS: how many days ahead the caller is offered the
// change, 0 for never.
int warn_days();

// One line for the sysop that says what the two settings ask for; nullopt
// when both are off, or one of them has a value it cannot have (which the
// settings check names).
std::optional<std::string> password_settings_text();

} // namespace platform
