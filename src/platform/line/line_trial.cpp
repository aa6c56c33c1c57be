#include "platform/line/line_trial.h"

#include "platform/line/caller_line.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

std::string line_refusal(const std::string& name)
{
        if (std::string problem = line_name_problem(name);
            !problem.empty() || name.rfind("fd:", 0) == 0)
                return problem;
        // The flags of the run's own open: a device whose open fails or
        // that is no terminal there (/dev/null, /dev/zero) is refused.
        int fd;
        do {
                fd = ::open(name.c_str(),
                            O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0)
                return std::string("cannot be opened: ") + std::strerror(errno);
        const bool terminal = ::isatty(fd) != 0;
        ::close(fd);
        if (!terminal)
                return "is a device, but not a terminal (a serial port or a "
                       "pseudo-terminal)";
        return "";
}

} // namespace platform
