// The process environment (the DOS environment block).
#pragma once

#include <optional>
#include <string>

namespace platform {

// The value of an environment variable, matched exactly by name.
std::optional<std::string> get_env(const std::string& name);

// Sets (or, given no value, removes) an environment variable.
void set_env(const std::string& name, const std::optional<std::string>& value);

} // namespace platform
