// The environment settings of the caller's line, checked before the run
// opens anything.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

struct BadSetting
{
        std::string name;   // the environment variable
        std::string value;  // as it is set
        std::string wanted; // what it must be, for the sysop
};

// The first of ROTAKEY_IDLE_SECONDS (a whole number from 0 to 86400),
// ROTAKEY_TELNET (empty, 0 or 1), ROTAKEY_STRENGTH (empty or 0 to 4) and
// ROTAKEY_WARN_DAYS (empty or 0 to 999) that is set to another value;
// nullopt when all are unset or usable.
std::optional<BadSetting> check_settings();

// Each of them that is set to a value it cannot have, in that order.
std::vector<BadSetting> bad_settings();

} // namespace platform
