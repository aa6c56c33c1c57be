#include "platform/process/working_directory.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace platform {

std::optional<std::string> working_directory()
{
        // getcwd with no buffer allocates one of the size the path needs.
        const std::unique_ptr<char, decltype(&std::free)> path(
            ::getcwd(nullptr, 0), &std::free);
        if (!path)
                return std::nullopt;
        return std::string(path.get());
}

} // namespace platform
