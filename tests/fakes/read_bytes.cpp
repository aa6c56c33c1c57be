/*
 * Gathers output in chunks of up to 4096 bytes, so the result may exceed `count`. The five seconds
 * restart with each chunk; end of file or an error returns what came.
 */
#include "fakes/read_bytes.h"

#include <poll.h>
#include <unistd.h>

namespace fakes {

std::string read_bytes(int fd, std::size_t count)
{
        std::string got;
        while (got.size() < count) {
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 5000) <= 0)
                        break;
                char buffer[4096];
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n <= 0)
                        break;
                got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
}

} // namespace fakes
