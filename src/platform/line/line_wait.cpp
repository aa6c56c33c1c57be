#include "platform/line/line_wait.h"

#include "platform/line/caught_signals.h"
#include "platform/process/clock.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace platform {
namespace {

// The longest single sleep. Any input wakes the poll at once; the slice only
// lets a keyboard decoder that holds a lone Esc byte, and only time can
// settle, hand it over within a second.
constexpr int longest_sleep_ms = 1000;

} // namespace

int wait_for_descriptors(int line_fd, int key_fd, int timeout_ms)
{
        pollfd fds[3];
        nfds_t count = 0;
        // A caught signal ends the wait, for the run to answer it.
        for (const int fd : {line_fd, key_fd, caught_signal_fd()})
                if (fd >= 0)
                        fds[count++] = pollfd{fd, POLLIN, 0};
        const int slice_ms       = timeout_ms < 0
                                       ? longest_sleep_ms
                                       : std::min(timeout_ms, longest_sleep_ms);
        const std::int64_t start = monotonic_ms();
        if (::poll(fds, count, slice_ms) < 0 && errno != EINTR)
                // A poll that cannot run must not turn the wait into a spin.
                sleep_ms(slice_ms);
        return static_cast<int>(monotonic_ms() - start);
}

} // namespace platform
