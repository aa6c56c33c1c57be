#include "platform/process/process_guard.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

void guard_standard_descriptors()
{
        for (int fd = 0; fd <= 2; ++fd) {
                if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
                        continue;
                // The lowest free descriptor is the closed one: the lower
                // ones are open or were opened here.
                ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        }
}

void forbid_core_dumps()
{
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        // A core pattern that pipes to a program is not bound by the limit.
        ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

} // namespace platform
