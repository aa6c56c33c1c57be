/*
 * Sorts a failure by its errno and words it for a message, preferring a reason set beforehand to
 * the errno's text.
 */
#include "platform/dos/file_failure.h"

#include <cerrno>
#include <cstring>

namespace platform {

bool is_missing(const FileFailure& failure)
{
        return failure.error == ENOENT;
}

std::string failure_reason(const FileFailure& failure)
{
        if (!failure.reason.empty())
                return failure.reason;
        if (failure.error == 0)
                return "not a regular file";
        return std::strerror(failure.error);
}

} // namespace platform
