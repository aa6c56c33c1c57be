// The password strength estimate of the zxcvbn library (Debian's
// libzxcvbn0), loaded only by a run that checks a password, so that every
// other run starts as fast as one without it.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

// The library that holds the estimator, as the dynamic loader finds it.
inline constexpr const char* strength_library = "libzxcvbn.so.0";

class StrengthEstimator
{
public:
        virtual ~StrengthEstimator() = default;
        // The base-10 logarithm of the guesses that `password` would take,
        // each of `user_words` counting as a word an attacker tries first.
        virtual double
        guesses_log10(const std::string& password,
                      const std::vector<std::string>& user_words) const = 0;
};

// The library's estimator; nullptr when the library cannot be loaded.
std::unique_ptr<StrengthEstimator> load_strength_estimator();

} // namespace platform
