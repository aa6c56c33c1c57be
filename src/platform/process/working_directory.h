// The directory a relative path starts from.
#pragma once

#include <optional>
#include <string>

namespace platform {

// The current directory's absolute Linux path; none when it cannot be had
// (removed, or not searchable on the way).
std::optional<std::string> working_directory();

} // namespace platform
