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
//
// Each directory is listed at most once a run: see note_directory_entry.
std::optional<std::string> resolve_dos_path(const std::string& dos_path);

// Tells the resolution that the program made (`exists`) or removed the file
// or directory at `linux_path`, a path it resolved, so that a lookup in
// another spelling finds it from then on.
void note_directory_entry(const std::string& linux_path, bool exists);

// Drops every listing kept, for a tree changed behind the program's back.
void forget_directory_listings();

} // namespace platform
