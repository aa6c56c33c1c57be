// DOS path names on a Linux file system.
#pragma once

#include <optional>
#include <string>

namespace platform {

// Turns a DOS path into the Linux path that DOS would have opened.
//
// "X:" at the start names a drive whose root is the value of ROTAKEY_DRIVE_X;
// a drive without a mapping gives no path. Both '\' and '/' separate
// components. Each component is looked up in its directory as on a FAT disk:
// an entry of exactly that spelling wins, else the first entry, in byte order
// of the names, that equals it without regard to the case of A to Z. A
// component that matches nothing is kept as spelled, so that a file or
// directory made under that name gets the program's spelling.
std::optional<std::string> resolve_dos_path(const std::string& dos_path);

} // namespace platform
