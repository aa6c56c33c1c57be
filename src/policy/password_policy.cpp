#include "policy/password_policy.h"

#include "platform/process/strength_estimator.h"
#include "policy/word_list.h"

// Cold: kept with the rarely run code, so that the many runs that check no
// password map no more of the program than before.
[[gnu::cold]] std::variant<PasswordPolicy, PolicyUnavailable>
load_password_policy(int least_strength, const std::string& host_path,
                     std::string caller_name, std::string sysop_name)
{
        auto words = read_word_list(host_path);
        if (!words)
                return PolicyUnavailable{word_list_path(host_path),
                                         words.failure()};
        auto estimator = platform::load_strength_estimator();
        if (!estimator)
                return PolicyUnavailable{platform::strength_library};
        return PasswordPolicy{least_strength, std::move(caller_name),
                              std::move(sysop_name), std::move(*words),
                              std::move(estimator)};
}

std::vector<PasswordFault>
policy_faults(const PasswordPolicy& policy, std::string_view password,
              const std::array<std::string, 3>& remembered)
{
        return password_faults(
            password, {policy.caller_name, policy.sysop_name, policy.word_list,
                       remembered, policy.least_strength, *policy.estimator});
}
