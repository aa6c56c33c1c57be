// An environment for tests: it holds only the variables the test sets, and
// the process's own stay as they are.
#pragma once

#include "platform/process/environment.h"

#include <map>
#include <optional>
#include <string>

namespace fakes {

class FakeEnvironment : public platform::Environment
{
public:
        // Installs itself, empty; the destructor puts the real one back.
        FakeEnvironment();
        ~FakeEnvironment() override;
        FakeEnvironment(const FakeEnvironment&)            = delete;
        FakeEnvironment& operator=(const FakeEnvironment&) = delete;

        std::optional<std::string> get(const std::string& name) override;
        void set(const std::string& name,
                 const std::optional<std::string>& value) override;

private:
        std::map<std::string, std::string> variables_;
};

} // namespace fakes
