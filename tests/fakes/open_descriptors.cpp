/*
 * Counts matching links in /proc/self/fd, so it needs Linux. A link that cannot be read is
 * skipped, but `path` must exist, or `canonical` throws.
 */
#include "fakes/open_descriptors.h"

#include <filesystem>
#include <system_error>

namespace fakes {

int descriptors_on(const std::string& path)
{
        int count = 0;
        for (const auto& entry :
             std::filesystem::directory_iterator("/proc/self/fd")) {
                std::error_code error;
                const auto target = std::filesystem::read_symlink(entry, error);
                if (!error && target == std::filesystem::canonical(path))
                        ++count;
        }
        return count;
}

} // namespace fakes
