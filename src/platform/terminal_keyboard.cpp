#include "platform/terminal_keyboard.h"

#include "platform/clock.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform {
namespace {

// Above 0 when `fd` has input or an end to report within `timeout_ms`, 0
// when the time ran out, below 0 on a signal or a bad descriptor.
int wait_readable(int fd, int timeout_ms)
{
        pollfd waiting{fd, POLLIN, 0};
        return ::poll(&waiting, 1, timeout_ms);
}

} // namespace

void TerminalKeyboard::read_chunk()
{
        char bytes[4096];
        const ssize_t n = ::read(fd_, bytes, sizeof bytes);
        if (n > 0) {
                decoder_.feed(
                    std::string_view(bytes, static_cast<std::size_t>(n)));
                last_byte_ms_ = monotonic_ms();
                return;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
                return;
        // The end of the input, or a terminal that hung up.
        decoder_.flush();
        fd_ = -1;
}

void TerminalKeyboard::settle_escape()
{
        if (decoder_.incomplete() &&
            monotonic_ms() - last_byte_ms_ >= escape_wait_ms)
                decoder_.flush();
}

void TerminalKeyboard::poll_input()
{
        // Keys already decoded come first; a file is not read ahead of them.
        if (fd_ >= 0 && !decoder_.has_key() && wait_readable(fd_, 0) > 0)
                read_chunk();
        settle_escape();
}

void TerminalKeyboard::wait_input()
{
        if (fd_ < 0 || decoder_.has_key())
                return;
        int timeout_ms = -1;
        if (decoder_.incomplete())
                timeout_ms = static_cast<int>(std::max<std::int64_t>(
                    0, last_byte_ms_ + escape_wait_ms - monotonic_ms()));
        const int ready = wait_readable(fd_, timeout_ms);
        if (ready > 0)
                read_chunk();
        else if (ready == 0)
                decoder_.flush();
        else if (errno != EINTR) {
                decoder_.flush(); // not a descriptor that can be waited on
                fd_ = -1;
        }
}

} // namespace platform
