#include "platform/console/terminal_keyboard.h"

#include "platform/process/clock.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/timerfd.h>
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

TerminalKeyboard::TerminalKeyboard(int fd) : fd_(fd)
{
        if (fd_ < 0)
                return;
        wake_fd_ = ::epoll_create1(EPOLL_CLOEXEC);
        timer_fd_ =
            ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
        epoll_event input{EPOLLIN, {}};
        epoll_event timer{EPOLLIN, {}};
        if (wake_fd_ >= 0 && timer_fd_ >= 0 &&
            ::epoll_ctl(wake_fd_, EPOLL_CTL_ADD, fd_, &input) == 0 &&
            ::epoll_ctl(wake_fd_, EPOLL_CTL_ADD, timer_fd_, &timer) == 0)
                return;
        for (int* unused : {&wake_fd_, &timer_fd_})
                if (*unused >= 0) {
                        ::close(*unused);
                        *unused = -1;
                }
}

TerminalKeyboard::~TerminalKeyboard()
{
        if (wake_fd_ >= 0)
                ::close(wake_fd_);
        if (timer_fd_ >= 0)
                ::close(timer_fd_);
}

int TerminalKeyboard::fd() const
{
        if (fd_ < 0)
                return -1;
        return wake_fd_ >= 0 ? wake_fd_ : fd_;
}

// 0 disarms the timer, which also takes back an expiry not yet read.
void TerminalKeyboard::set_escape_timer(int milliseconds)
{
        if (timer_fd_ < 0)
                return;
        itimerspec when{};
        when.it_value.tv_sec  = milliseconds / 1000;
        when.it_value.tv_nsec = (milliseconds % 1000) * 1000000L;
        ::timerfd_settime(timer_fd_, 0, &when, nullptr);
}

void TerminalKeyboard::read_chunk()
{
        char bytes[4096];
        const ssize_t n = ::read(fd_, bytes, sizeof bytes);
        if (n > 0) {
                decoder_.feed(
                    std::string_view(bytes, static_cast<std::size_t>(n)));
                last_byte_ms_ = monotonic_ms();
                set_escape_timer(decoder_.incomplete() ? escape_wait_ms : 0);
                return;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
                return;
        // The end of the input, or a terminal that hung up.
        decoder_.flush();
        set_escape_timer(0);
        fd_ = -1;
}

void TerminalKeyboard::settle_escape()
{
        if (decoder_.incomplete() &&
            monotonic_ms() - last_byte_ms_ >= escape_wait_ms) {
                decoder_.flush();
                set_escape_timer(0);
        }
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
                settle_escape();
        else if (errno != EINTR) {
                decoder_.flush(); // not a descriptor that can be waited on
                set_escape_timer(0);
                fd_ = -1;
        }
}

} // namespace platform
