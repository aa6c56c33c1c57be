// The process environment (the DOS environment block).
#pragma once

#include <optional>
#include <string>

namespace platform {

// The variables, replaceable so that a test sets its own without touching
// the process's (which programs started from here inherit).
class Environment
{
public:
        virtual ~Environment() = default;
        virtual std::optional<std::string> get(const std::string& name);
        virtual void set(const std::string& name,
                         const std::optional<std::string>& value);
};

// Installs `environment` for every later call; nullptr puts the real one
// back.
void set_environment(Environment* environment);

// The value of an environment variable, matched exactly by name.
std::optional<std::string> get_env(const std::string& name);

// Sets (or, given no value, removes) an environment variable.
void set_env(const std::string& name, const std::optional<std::string>& value);

} // namespace platform
