// A strength estimate for tests: the same figure for every password, and
// the last words it was given.
#pragma once

#include "platform/strength_estimator.h"

#include <string>
#include <vector>

namespace fakes {

class FakeStrengthEstimator : public platform::StrengthEstimator
{
public:
        explicit FakeStrengthEstimator(double guesses_log10)
            : guesses_log10_(guesses_log10)
        {
        }

        double guesses_log10(
            const std::string& password,
            const std::vector<std::string>& user_words) const override;

        double guesses_log10_;
        mutable std::string last_password;
        mutable std::vector<std::string> last_user_words;
};

} // namespace fakes
