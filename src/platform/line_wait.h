// Sleeping until the caller's line or the local keyboard has input.
#pragma once

namespace platform {

// Sleeps until `line_fd` or `key_fd` is readable or hung up, or
// `timeout_ms` has passed (-1 for no limit); a descriptor of -1 is left
// out. Gives the milliseconds slept.
int wait_for_descriptors(int line_fd, int key_fd, int timeout_ms);

// ROTAKEY_IDLE_SECONDS: how long a remote caller may leave the line idle
// (no key typed, no output taken) before the call counts as lost. 300 when
// unset or not a number of seconds; 0 switches the limit off.
int idle_limit_seconds();

} // namespace platform
