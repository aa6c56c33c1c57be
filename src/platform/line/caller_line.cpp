#include "platform/line/caller_line.h"

#include "platform/line/caught_signals.h"
#include "platform/process/decimal_text.h"
#include "platform/process/environment.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>
#include <variant>

namespace platform {
namespace {

constexpr std::size_t read_chunk = 4096;

// The terminal to put back when a signal ends the process. The settings are
// stored before the descriptor is published, and the descriptor withdrawn
// before the settings go, so the handler never sees half of them.
std::atomic<int> signal_fd{-1};
termios signal_settings{};

// Raw byte passing: no echo, no line editing, no CR/LF translation, no
// software flow control, no signals. c_cflag is left alone: the speed, the
// data format and the modem lines stay as the host set them.
void make_raw(termios& t)
{
        t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP |
                                            INLCR | IGNCR | ICRNL | IXON |
                                            IXOFF | IXANY | IMAXBEL);
        t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        t.c_lflag &=
            ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
        t.c_cc[VMIN]  = 1;
        t.c_cc[VTIME] = 0;
}

constexpr std::string_view fd_prefix = "fd:";

// The N of "fd:N": a plain decimal number.
std::optional<int> parse_fd(std::string_view digits)
{
        return plain_decimal(digits, INT_MAX);
}

// A named line is a terminal device: a serial port or a pseudo-terminal.
// Anything else (a regular file above all) is not opened at all, so that
// no keystroke is read from it and no dialogue written into it.
bool is_device(const std::string& path)
{
        struct stat info
        {
        };
        return ::stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

// Opens a terminal device; one that cannot be opened gives why, for the
// line that tells of it.
std::variant<int, FileFailure> open_path(const std::string& path)
{
        const auto failed = [&](int error, const char* reason) {
                return FileFailure{path, error, reason};
        };
        struct stat info
        {
        };
        if (::stat(path.c_str(), &info) != 0)
                return failed(errno, "");
        if (!S_ISCHR(info.st_mode))
                return failed(0, "not a terminal device");
        // O_NONBLOCK keeps the open from waiting for a modem's carrier; the
        // descriptor is ours, so it stays non-blocking and writes wait in
        // poll instead.
        int fd;
        do {
                fd = ::open(path.c_str(),
                            O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0)
                return failed(errno, "");
        if (::isatty(fd) == 0) {
                ::close(fd);
                return failed(0, "a device, but not a terminal");
        }
        return fd;
}

// A handed-over line is a terminal, a socket or a pipe: a connection.
bool is_connection(int fd)
{
        struct stat info
        {
        };
        if (::fstat(fd, &info) != 0)
                return false;
        return S_ISSOCK(info.st_mode) || S_ISFIFO(info.st_mode) ||
               ::isatty(fd) != 0;
}

// What keeps the named line from being a caller's line, found without
// opening it; empty when nothing does.
std::string line_name_problem(const std::string& name)
{
        if (name.compare(0, fd_prefix.size(), fd_prefix) == 0)
                return parse_fd(std::string_view(name).substr(fd_prefix.size()))
                           ? ""
                           : "is not fd: and a descriptor number";
        if (::access(name.c_str(), F_OK) != 0)
                return "does not exist";
        if (!is_device(name))
                return "is not a terminal device (a serial port or a "
                       "pseudo-terminal)";
        if (::access(name.c_str(), R_OK | W_OK) != 0)
                return "cannot be read and written by this user";
        return "";
}

} // namespace

std::string line_name(const std::string& com_device)
{
        const auto named = get_env("ROTAKEY_LINE");
        return named && !named->empty() ? *named : com_device;
}

std::string line_refusal(const std::string& name)
{
        if (std::string problem = line_name_problem(name);
            !problem.empty() ||
            name.compare(0, fd_prefix.size(), fd_prefix) == 0)
                return problem;
        // Opened and closed again as a run opens it: a device whose open
        // fails or that is no terminal there (/dev/null, /dev/zero) is
        // refused.
        const auto opened = open_path(name);
        if (const auto* failure = std::get_if<FileFailure>(&opened))
                return failure->error != 0
                           ? "cannot be opened: " +
                                 std::string(std::strerror(failure->error))
                           : "is " + failure->reason +
                                 " (a serial port or a pseudo-terminal)";
        ::close(std::get<int>(opened));
        return "";
}

OrFailure<CallerLine> CallerLine::open(const std::string& name)
{
        int fd     = -1;
        bool owned = false;
        if (name.compare(0, fd_prefix.size(), fd_prefix) == 0) {
                const auto handed =
                    parse_fd(std::string_view(name).substr(fd_prefix.size()));
                const int flags = handed ? ::fcntl(*handed, F_GETFL) : -1;
                if (flags < 0 || (flags & O_ACCMODE) != O_RDWR ||
                    !is_connection(*handed)) {
                        return OrFailure<CallerLine>(FileFailure{
                            name, 0,
                            "not a descriptor open for reading and writing "
                            "on a terminal, socket or pipe"});
                }
                fd = *handed;
        } else {
                auto opened = open_path(name);
                if (auto* failure = std::get_if<FileFailure>(&opened))
                        return OrFailure<CallerLine>(std::move(*failure));
                fd    = std::get<int>(opened);
                owned = true;
        }
        struct stat info
        {
        };
        const bool socket = ::fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode);
        CallerLine line(fd, owned, socket);

        termios settings{};
        if (!socket && ::isatty(fd) && ::tcgetattr(fd, &settings) == 0) {
                line.saved_     = settings;
                signal_settings = settings;
                signal_fd.store(fd);
                make_raw(settings);
                ::tcsetattr(fd, TCSANOW, &settings);
        }
        return line;
}

CallerLine::CallerLine(int fd, bool owned, bool socket)
    : fd_(fd), owned_(owned), socket_(socket)
{
}

CallerLine::CallerLine(CallerLine&& other) noexcept
    : fd_(other.fd_), owned_(other.owned_), socket_(other.socket_),
      saved_(other.saved_)
{
        other.fd_    = -1;
        other.owned_ = false;
        other.saved_.reset();
}

CallerLine::~CallerLine()
{
        if (saved_) {
                signal_fd.store(-1);
                ::tcsetattr(fd_, TCSANOW, &*saved_);
        }
        if (owned_)
                ::close(fd_);
}

bool CallerLine::read_available(std::string& into)
{
        pollfd p{fd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, 0);
        if (ready < 0)
                return errno == EINTR;
        if (ready == 0)
                return true;
        if (p.revents & POLLNVAL)
                return false;
        // A hang-up or error shows as a read of nothing or a failed read,
        // after whatever arrived before it.
        char buffer[read_chunk];
        const ssize_t got =
            socket_ ? ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT)
                    : ::read(fd_, buffer, sizeof buffer);
        if (got > 0) {
                into.append(buffer, static_cast<std::size_t>(got));
                return true;
        }
        if (got < 0 &&
            (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
                return true;
        return false;
}

bool CallerLine::write_all(std::string_view bytes, int stall_ms)
{
        std::size_t done = 0;
        while (done < bytes.size()) {
                const char* data       = bytes.data() + done;
                const std::size_t left = bytes.size() - done;
                // MSG_NOSIGNAL: a caller who closed the socket must not kill
                // the process with SIGPIPE.
                const ssize_t put =
                    socket_
                        ? ::send(fd_, data, left, MSG_NOSIGNAL | MSG_DONTWAIT)
                        : ::write(fd_, data, left);
                if (put > 0) {
                        done += static_cast<std::size_t>(put);
                        continue;
                }
                if (put < 0 && errno == EINTR)
                        continue;
                if (put == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                        return false;
                // A caught signal ends the wait as well: the run is to
                // answer it, not a line that takes nothing.
                pollfd p[2] = {
                    {fd_,                POLLOUT, 0},
                    {caught_signal_fd(), POLLIN,  0}
                };
                const int ready = ::poll(p, p[1].fd >= 0 ? 2 : 1, stall_ms);
                if (ready < 0 && errno == EINTR &&
                    caught_signal() == CaughtSignal::none)
                        continue;
                if (ready <= 0 || !(p[0].revents & POLLOUT) ||
                    caught_signal() != CaughtSignal::none)
                        return false;
        }
        return true;
}

void restore_line_settings_for_signal() noexcept
{
        const int fd = signal_fd.load();
        if (fd >= 0)
                ::tcsetattr(fd, TCSANOW, &signal_settings);
}

} // namespace platform
