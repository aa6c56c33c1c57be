/*
 * Looks the password up in `figures` and falls back to the constructor's figure; both arguments
 * are stored first, so `last_password` changes even on a miss.
 */
#include "fakes/fake_strength_estimator.h"

namespace fakes {

double FakeStrengthEstimator::guesses_log10(
    const std::string& password,
    const std::vector<std::string>& user_words) const
{
        last_password    = password;
        last_user_words  = user_words;
        const auto found = figures.find(password);
        return found == figures.end() ? guesses_log10_ : found->second;
}

} // namespace fakes
