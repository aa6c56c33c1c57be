// The sysop's word list of any bytes, then a password checked against it.
// The input up to its first zero byte (at most 20 bytes) is the password,
// the rest is VORNEKA\ROTAKEY.BAN. Every word read is one line's text, in
// upper case, never a comment or blank; the reasons come once each, in
// their fixed order; a password that holds a listed word as it is written
// is on the list.
#include "fuzz_check.h"
#include "fuzz_host.h"
#include "platform/dos/text_case.h"
#include "platform/process/strength_estimator.h"
#include "policy/password_checks.h"
#include "policy/word_list.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The figure the estimate would give; the library is not fuzzed here.
class FixedEstimate : public platform::StrengthEstimator
{
public:
        double guesses_log10(const std::string& password,
                             const std::vector<std::string>&) const override
        {
                return static_cast<double>(password.size());
        }
};

void check_words(const std::vector<std::string>& words)
{
        for (const std::string& word : words) {
                FUZZ_CHECK(!word.empty() && word.front() != ';');
                FUZZ_CHECK(word.find_first_of("\r\n\x1a") == std::string::npos);
                FUZZ_CHECK(word == to_upper(word));
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size)
{
        const std::string_view bytes(reinterpret_cast<const char*>(data), size);
        const std::size_t end = bytes.find('\0');
        const std::string_view password =
            bytes.substr(0, std::min<std::size_t>(end, 20));
        const std::string_view list =
            end == std::string_view::npos ? "" : bytes.substr(end + 1);
        fuzz::FuzzHost& host = fuzz::FuzzHost::fresh();
        host.write("VORNEKA/ROTAKEY.BAN", list);

        const auto words = read_word_list(host.state.host_path);
        FUZZ_CHECK(words.has_value());
        check_words(*words);

        const FixedEstimate estimate;
        const std::array<std::string, 3> remembered = {"SPRING0", "", "ROSE"};
        const auto faults =
            password_faults(password, {"JOHN SMITH", "MARY SYSOP", *words,
                                       remembered, 2, estimate});
        for (std::size_t i = 1; i < faults.size(); ++i)
                FUZZ_CHECK(faults[i - 1] < faults[i]);
        const std::string upper = to_upper(password);
        for (const std::string& word : *words)
                if (upper.find(word) != std::string::npos)
                        FUZZ_CHECK(!faults.empty() &&
                                   std::find(faults.begin(), faults.end(),
                                             PasswordFault::on_list) !=
                                       faults.end());
        return 0;
}
