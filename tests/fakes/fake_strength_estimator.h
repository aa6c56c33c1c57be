// A strength estimate for tests: a set figure for each password named, the
// same for every other, and the last words it was given.
#pragma once

#include "platform/process/strength_estimator.h"

#include <map>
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

        // The figures of passwords (as the estimate is given them, lower
        // case) that differ from the rest.
        std::map<std::string, double> figures;
        mutable std::string last_password;
        mutable std::vector<std::string> last_user_words;

private:
        double guesses_log10_;
};

} // namespace fakes
