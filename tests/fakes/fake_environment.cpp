/*
 * Answers environment lookups from a map that starts out empty, for as long as the object lives.
 */
#include "fakes/fake_environment.h"

namespace fakes {

FakeEnvironment::FakeEnvironment()
{
        platform::set_environment(this);
}

FakeEnvironment::~FakeEnvironment()
{
        platform::set_environment(nullptr);
}

std::optional<std::string> FakeEnvironment::get(const std::string& name)
{
        const auto found = variables_.find(name);
        // An unset variable gives nullopt, one set to "" gives an empty string.
        if (found == variables_.end())
                return std::nullopt;
        return found->second;
}

void FakeEnvironment::set(const std::string& name,
                          const std::optional<std::string>& value)
{
        // No value removes the variable; removing one that is not there does nothing.
        if (value)
                variables_[name] = *value;
        else
                variables_.erase(name);
}

} // namespace fakes
