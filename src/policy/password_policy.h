// What a run that checks new passwords holds for the checks: loaded once,
// before the caller is asked anything.
#pragma once

#include "platform/dos/file_failure.h"
#include "platform/process/strength_estimator.h"
#include "policy/password_checks.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct PasswordPolicy
{
        int least_strength = 0; // 1 to 4
        std::string caller_name;
        std::string sysop_name;
        std::vector<std::string> word_list;
        std::unique_ptr<platform::StrengthEstimator> estimator;
};

// What could not be had: the word list's DOS path, or the estimator's
// library.
struct PolicyUnavailable
{
        std::string what;
        std::optional<platform::FileFailure> failure{}; // the word list's
};

// Reads the sysop's word list and loads the estimator.
std::variant<PasswordPolicy, PolicyUnavailable>
load_password_policy(int least_strength, const std::string& host_path,
                     std::string caller_name, std::string sysop_name);

// The reasons `password` fails the policy (password_faults), newest of the
// remembered passwords first.
std::vector<PasswordFault>
policy_faults(const PasswordPolicy& policy, std::string_view password,
              const std::array<std::string, 3>& remembered);
