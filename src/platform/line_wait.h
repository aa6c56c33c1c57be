// Sleeping until the caller's line or the local keyboard has input.
#pragma once

#include <optional>
#include <string_view>

namespace platform {

// Sleeps until `line_fd` or `key_fd` is readable or hung up, a signal is
// caught (caught_signals.h), or `timeout_ms` has passed (-1 for no limit);
// a descriptor of -1 is left out. Gives the milliseconds slept.
int wait_for_descriptors(int line_fd, int key_fd, int timeout_ms);

// The seconds that a value of ROTAKEY_IDLE_SECONDS names: a whole number
// from 0 to 86400, digits only; nullopt for anything else.
std::optional<int> idle_seconds_of(std::string_view value);

// ROTAKEY_IDLE_SECONDS: how long a remote caller may leave the line idle
// (no key typed, no output taken) before the call counts as lost; 300 when
// unset, 0 switches the limit off. The value is checked at start-up
// (check_settings), so one that is no number of seconds never gets here.
int idle_limit_seconds();

} // namespace platform
