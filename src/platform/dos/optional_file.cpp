/*
 * Examines the resolved path with stat before opening it, so that an absent file is told apart
 * from other failures.
 */
#include "platform/dos/optional_file.h"

#include "platform/dos/dos_path.h"
#include "platform/dos/file_io.h"

#include <sys/stat.h>

#include <cerrno>

namespace platform {

OptionalFile open_optional(const std::string& dos_path, Transfer transfer)
{
        OptionalFile result;
        const auto path = resolve_dos_path(dos_path);
        if (!path)
                return result;
        struct stat info
        {
        };
        // stat follows symbolic links, so a dangling one also gives ENOENT.
        if (file_io().stat(*path, info) != 0) {
                result.missing = errno == ENOENT;
                return result;
        }
        result.file = DosFile::open(dos_path, OpenMode::read, transfer);
        return result;
}

} // namespace platform
