// The drive letter at the start of a DOS path, and whether it is mapped.
#pragma once

#include <optional>
#include <string>

namespace platform {

// The drive letter (upper case) of a path that begins with "X:" when
// ROTAKEY_DRIVE_X is unset or empty, so that nothing on that drive can be
// opened; none for a path on a mapped drive or without a drive letter.
std::optional<char> unmapped_drive(const std::string& dos_path);

// "ROTAKEY_DRIVE_X", the setting that maps `letter`.
std::string drive_setting(char letter);

} // namespace platform
