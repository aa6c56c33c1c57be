#include "platform/line/caught_signals.h"

#include "platform/line/caller_line.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>

namespace platform {
namespace {

constexpr std::array<int, 3> caught_signals = {SIGHUP, SIGINT, SIGTERM};

// Read by the handler, so plain data only.
volatile sig_atomic_t caught  = 0; // the signal number, 0 for none
volatile sig_atomic_t wake_fd = -1;
std::array<int, 2> wake_pipe  = {-1, -1};
std::array<struct sigaction, caught_signals.size()> former{};
std::array<bool, caught_signals.size()> replaced{};

extern "C" void on_caught_signal(int signal_number)
{
        const int saved_errno = errno;
        if (caught == 0)
                caught = signal_number;
        const char byte = 1;
        // A full pipe is readable already: a byte it refuses is not missed.
        if (wake_fd >= 0) {
                [[maybe_unused]] const ssize_t put = ::write(wake_fd, &byte, 1);
        }
        errno = saved_errno;
}

void put_back(std::size_t i)
{
        if (replaced[i])
                ::sigaction(caught_signals[i], &former[i], nullptr);
        replaced[i] = false;
}

} // namespace

CaughtSignals::CaughtSignals()
{
        if (::pipe2(wake_pipe.data(), O_NONBLOCK | O_CLOEXEC) == 0)
                wake_fd = wake_pipe[1];
        caught = 0;
        struct sigaction action
        {
        };
        action.sa_handler = on_caught_signal;
        // Reads and writes of files go on; only the waits end.
        action.sa_flags = SA_RESTART;
        ::sigfillset(&action.sa_mask);
        for (std::size_t i = 0; i < caught_signals.size(); ++i) {
                ::sigaction(caught_signals[i], nullptr, &former[i]);
                replaced[i] = former[i].sa_handler != SIG_IGN;
                if (replaced[i])
                        ::sigaction(caught_signals[i], &action, nullptr);
        }
}

CaughtSignals::~CaughtSignals()
{
        for (std::size_t i = 0; i < caught_signals.size(); ++i)
                put_back(i);
        wake_fd = -1;
        for (int& fd : wake_pipe) {
                if (fd >= 0)
                        ::close(fd);
                fd = -1;
        }
        caught = 0;
}

void CaughtSignals::release_stops()
{
        for (std::size_t i = 0; i < caught_signals.size(); ++i)
                if (caught_signals[i] != SIGHUP)
                        put_back(i);
}

CaughtSignal caught_signal()
{
        switch (caught) {
        case SIGHUP:
                return CaughtSignal::hang_up;
        case SIGINT:
                return CaughtSignal::interrupt;
        case SIGTERM:
                return CaughtSignal::terminate;
        default:
                return CaughtSignal::none;
        }
}

int caught_signal_fd()
{
        return wake_pipe[0];
}

void end_by_caught_signal()
{
        const int signal_number = caught;
        for (std::size_t i = 0; i < caught_signals.size(); ++i)
                put_back(i);
        restore_line_settings_for_signal();
        sigset_t only;
        ::sigemptyset(&only);
        ::sigaddset(&only, signal_number);
        // A signal held back while files were changed must get through now.
        ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
        ::raise(signal_number);
        // A former action that lets the process live: it ends all the same.
        std::_Exit(128 + signal_number);
}

} // namespace platform
