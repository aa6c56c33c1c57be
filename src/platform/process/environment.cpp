#include "platform/process/environment.h"

#include <cstdlib>

namespace platform {
namespace {

Environment real_environment;
Environment* current_environment = &real_environment;

} // namespace

std::optional<std::string> Environment::get(const std::string& name)
{
        const char* value = std::getenv(name.c_str());
        if (value == nullptr)
                return std::nullopt;
        return std::string(value);
}

void Environment::set(const std::string& name,
                      const std::optional<std::string>& value)
{
        if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
        else
                ::unsetenv(name.c_str());
}

void set_environment(Environment* environment)
{
        current_environment =
            environment != nullptr ? environment : &real_environment;
}

std::optional<std::string> get_env(const std::string& name)
{
        return current_environment->get(name);
}

void set_env(const std::string& name, const std::optional<std::string>& value)
{
        current_environment->set(name, value);
}

} // namespace platform
