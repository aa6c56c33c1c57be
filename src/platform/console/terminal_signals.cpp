/*
 * Puts the terminal back in order when a signal ends the process, and notes changes of the window
 * size. The set_rescue functions store in one process-wide record what the ending handler must
 * undo; the handler acts on it, clears it and passes the signal on to its former handling. A
 * resize merely sets a flag, which take_resize() reads and clears from normal code. Installing
 * also ignores SIGPIPE, and removing puts the former handlers back and empties the record.
 */
#include "platform/console/terminal_signals.h"

#include "platform/line/caller_line.h"

#include <linux/kd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace platform {
namespace {

constexpr std::array<int, 9> ending_signals = {
    SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL,
};

// Read by the handlers, so plain data only; changed with the signals blocked.
struct Rescue
{
        // In each of the three descriptors, -1 means there is nothing to undo.
        int modes_fd = -1;
        termios modes{};
        int bytes_fd = -1;
        // A fixed buffer, because a signal handler must not allocate memory.
        std::array<char, 256> bytes{};
        std::size_t byte_count = 0;
        int speaker_fd         = -1;
};

Rescue rescue;
// Runs parallel to ending_signals, as `handled` does: entry i belongs to signal i of that list.
std::array<struct sigaction, ending_signals.size()> former{};
std::array<bool, ending_signals.size()> handled{};
struct sigaction former_winch
{
};
struct sigaction former_pipe
{
};
bool installed                = false;
// The type the language lets a handler write while normal code reads it.
volatile sig_atomic_t resized = 0;

void run_rescue()
{
        // A console tone goes on after the process has ended unless it is stopped with 0.
        if (rescue.speaker_fd >= 0)
                ::ioctl(rescue.speaker_fd, KIOCSOUND, 0);
        std::size_t done = 0;
        // Carries on after a partial write or an interruption; any other error gives up, so that
        // the modes below are still restored.
        while (rescue.bytes_fd >= 0 && done < rescue.byte_count) {
                const ssize_t n =
                    ::write(rescue.bytes_fd, rescue.bytes.data() + done,
                            rescue.byte_count - done);
                if (n > 0)
                        done += static_cast<std::size_t>(n);
                else if (n == 0 || errno != EINTR)
                        break;
        }
        // TCSANOW does not wait for pending output, which on a stopped terminal could hold up the
        // exit.
        if (rescue.modes_fd >= 0)
                ::tcsetattr(rescue.modes_fd, TCSANOW, &rescue.modes);
        // The caller's line, too, is left as the host set it.
        restore_line_settings_for_signal();
}

bool is_fault(int signal_number)
{
        return signal_number == SIGSEGV || signal_number == SIGBUS ||
               signal_number == SIGFPE || signal_number == SIGILL;
}

// For SIGTERM with the default handling, the rescue runs, the default is put back, and the signal
// raised again ends the process on return, so the parent still sees a death by SIGTERM. A positive
// si_code marks a signal from the kernel; a SIGSEGV sent by kill() has 0 and is raised again like
// the others.
extern "C" void on_ending_signal(int signal_number, siginfo_t* info, void*)
{
        const int saved_errno = errno;
        run_rescue();
        // Emptied so that a second ending signal does not write the bytes or set the modes again.
        rescue = Rescue{};
        for (std::size_t i = 0; i < ending_signals.size(); ++i)
                if (ending_signals[i] == signal_number)
                        ::sigaction(signal_number, &former[i], nullptr);
        // A fault the kernel raised comes again from the faulting
        // instruction, now to the former handler (a sanitizer's, say) with
        // its own details. Any other signal is sent again; it is held back
        // until this handler returns.
        if (!is_fault(signal_number) || info == nullptr || info->si_code <= 0)
                ::raise(signal_number);
        errno = saved_errno;
}

extern "C" void on_resize(int)
{
        resized = 1;
}

// Runs `change` with every handled signal held back.
template <typename Change>
void with_signals_blocked(Change change)
{
        sigset_t all;
        // The earlier mask is put back, not an empty one, so signals the caller had blocked stay
        // blocked.
        sigset_t before;
        ::sigfillset(&all);
        ::sigprocmask(SIG_BLOCK, &all, &before);
        // A handler thus sees the old record or the new one, never a new descriptor with an old
        // byte count. `change` must not throw, or the signals would stay blocked.
        change();
        ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

} // namespace

void install_terminal_signals()
{
        if (installed)
                return;
        installed = true;
        struct sigaction action
        {
        };
        action.sa_sigaction = on_ending_signal;
        action.sa_flags     = SA_SIGINFO;
        ::sigfillset(&action.sa_mask);
        for (std::size_t i = 0; i < ending_signals.size(); ++i) {
                ::sigaction(ending_signals[i], nullptr, &former[i]);
                // A signal that was ignored at the start, such as SIGHUP under nohup, stays
                // ignored.
                handled[i] = former[i].sa_handler != SIG_IGN;
                if (handled[i])
                        ::sigaction(ending_signals[i], &action, nullptr);
        }
        struct sigaction winch
        {
        };
        winch.sa_handler = on_resize;
        // Spares restartable calls an EINTR on each resize; poll() is still interrupted, so a wait
        // for input can notice the new size.
        winch.sa_flags   = SA_RESTART;
        ::sigemptyset(&winch.sa_mask);
        ::sigaction(SIGWINCH, &winch, &former_winch);
        struct sigaction ignore
        {
        };
        // Writing to a closed pipe then fails with EPIPE instead of ending the process.
        ignore.sa_handler = SIG_IGN;
        ::sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGPIPE, &ignore, &former_pipe);
}

void remove_terminal_signals()
{
        if (!installed)
                return;
        with_signals_blocked([] {
                for (std::size_t i = 0; i < ending_signals.size(); ++i)
                        if (handled[i])
                                ::sigaction(ending_signals[i], &former[i],
                                            nullptr);
                ::sigaction(SIGWINCH, &former_winch, nullptr);
                ::sigaction(SIGPIPE, &former_pipe, nullptr);
                // The record goes too, so after another install the rescue functions must be
                // called again.
                rescue    = Rescue{};
                installed = false;
        });
}

void set_rescue_modes(int fd, const termios& modes)
{
        with_signals_blocked([&] {
                rescue.modes_fd = fd;
                rescue.modes    = modes;
        });
}

// The bytes are copied, so the caller's buffer may go away afterwards; anything past 256 bytes is
// dropped.
void set_rescue_bytes(int fd, std::string_view bytes)
{
        with_signals_blocked([&] {
                rescue.bytes_fd   = fd;
                rescue.byte_count = std::min(bytes.size(), rescue.bytes.size());
                // No bytes may come as a view of nothing at all.
                if (rescue.byte_count > 0)
                        std::memcpy(rescue.bytes.data(), bytes.data(),
                                    rescue.byte_count);
        });
}

void set_rescue_speaker(int fd)
{
        with_signals_blocked([&] { rescue.speaker_fd = fd; });
}

bool take_resize()
{
        if (resized == 0)
                return false;
        // Cleared before the caller can ask for the size, so a resize during that query sets it
        // again. Several resizes before one call count as one.
        resized = 0;
        return true;
}

} // namespace platform
