// Sleeping until the caller's line or the local keyboard has input.
#pragma once

namespace platform {

// Sleeps until `line_fd` or `key_fd` is readable or hung up, a signal is
// caught (caught_signals.h), or `timeout_ms` has passed (-1 for no limit);
// a descriptor of -1 is left out. Gives the milliseconds slept.
int wait_for_descriptors(int line_fd, int key_fd, int timeout_ms);

} // namespace platform
