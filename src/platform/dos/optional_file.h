// Files that may be left out: one that is not there is told apart from
// one that is there but cannot be read.
#pragma once

#include "platform/dos/dos_file.h"

#include <optional>
#include <string>

namespace platform {

struct OptionalFile
{
        Opened file{std::nullopt}; // open for reading when it is there
        bool missing = false; // the file, or a folder on its path, is not there
};

// Opens an existing file for reading. Only a file or folder that is not
// there (ENOENT) counts as missing; a path on an unmapped drive, a file
// without permission or any other failure is a file that cannot be read.
OptionalFile open_optional(const std::string& dos_path, Transfer transfer);

} // namespace platform
