// The environment settings of the caller's line, checked before the run
// opens anything, and read once after that.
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

// How the caller's line is talked on, for the whole run.
struct LineSettings
{
        // ROTAKEY_IDLE_SECONDS: how long a remote caller may leave the line
        // idle (no key typed, no output taken) before the call counts as
        // lost; 300 when unset, 0 switches the limit off.
        int idle_seconds = 300;
        bool telnet      = false; // ROTAKEY_TELNET=1: the line speaks telnet
};

// The settings as the environment holds them. A value that check_settings
// refuses never gets here: the run has ended before.
LineSettings line_settings();

} // namespace platform
