#include "platform/process/strength_estimator.h"

#include <dlfcn.h>
#include <zxcvbn.h>

#include <cmath>

namespace platform {
namespace {

// The library's header gives the call's type, so that the build checks
// it; the call is looked up at run time.
using MatchFunction = decltype(&ZxcvbnMatch);

class ZxcvbnEstimator : public StrengthEstimator
{
public:
        ZxcvbnEstimator(void* library, MatchFunction match)
            : library_(library), match_(match)
        {
        }
        ~ZxcvbnEstimator() override { ::dlclose(library_); }
        ZxcvbnEstimator(const ZxcvbnEstimator&)            = delete;
        ZxcvbnEstimator& operator=(const ZxcvbnEstimator&) = delete;

        double
        guesses_log10(const std::string& password,
                      const std::vector<std::string>& user_words) const override
        {
                // A list ended by a null pointer, as the library wants it.
                std::vector<const char*> words;
                for (const std::string& word : user_words)
                        words.push_back(word.c_str());
                words.push_back(nullptr);
                // The library gives the entropy in bits, log2 of the
                // guesses; its match list is not asked for.
                return match_(password.c_str(), words.data(), nullptr) *
                       std::log10(2.0);
        }

private:
        void* library_;
        MatchFunction match_;
};

} // namespace

std::unique_ptr<StrengthEstimator> load_strength_estimator()
{
        void* const library = ::dlopen(strength_library, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
                return nullptr;
        void* const match = ::dlsym(library, "ZxcvbnMatch");
        if (match == nullptr) {
                ::dlclose(library);
                return nullptr;
        }
        return std::make_unique<ZxcvbnEstimator>(
            library, reinterpret_cast<MatchFunction>(match));
}

} // namespace platform
