// What the sysop's set-up check says of the password policy.
#pragma once

#include <optional>
#include <string>

struct PolicyCheck
{
        std::string text; // one line
        bool usable = true;
};

// The settings, and when new passwords are checked, whether the estimator's
// library loads and the word list under `host_path` (empty when the host
// path is not known) can be read; nullopt when the policy is off or a
// setting has a value it cannot have (which the settings check names).
std::optional<PolicyCheck> check_password_policy(const std::string& host_path);
