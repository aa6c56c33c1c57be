// What a run's open would meet at a file or folder, found without opening
// or making anything: the permissions this user has, and the kind of file.
#pragma once

#include <string>

namespace platform {

// Permissions of a file or folder; to search a folder is to reach what
// lies in it.
struct Permissions
{
        bool read   = false;
        bool write  = false;
        bool search = false;

        bool any() const { return read || write || search; }
};

// Those of `wanted` that this user lacks on the existing file or folder the
// DOS path names, as the effective ids have them, as an open would judge;
// a path that does not resolve lacks them all.
Permissions missing_permissions(const std::string& dos_path,
                                Permissions wanted);

// True when the DOS path names a regular file (a link followed): the only
// kind of file that a run opens as one of its DOS files.
bool is_regular_file(const std::string& dos_path);

} // namespace platform
