/*
 * Builds one line of text and a usable flag by trying what a run that checks passwords needs: the
 * estimator is loaded first, then the word list is read. The first of these that fails ends the
 * check, with its reason added to the line and the flag cleared.
 */
#include "policy/policy_check.h"

#include "platform/process/password_settings.h"
#include "platform/process/strength_estimator.h"
#include "policy/word_list.h"

// Cold: kept with the rarely run code, so that the many runs that check no
// password map no more of the program than before.
[[gnu::cold]] std::optional<PolicyCheck>
check_password_policy(const std::string& host_path)
{
        auto text = platform::password_settings_text();
        if (!text)
                return std::nullopt;
        PolicyCheck check{*text};
        // At 0 the settings line stands alone: neither the library nor the word list is tried, and
        // usable stays true.
        if (platform::least_strength() == 0)
                return check;
        // Only whether it loads counts here; the estimator itself is not kept.
        if (!platform::load_strength_estimator()) {
                check.text += ": " + std::string(platform::strength_library) +
                              " cannot be loaded: install Debian's libzxcvbn0";
                check.usable = false;
                return check;
        }
        if (host_path.empty())
                return check;
        const std::string path = word_list_path(host_path);
        const auto words       = read_word_list(host_path);
        if (!words) {
                check.text += ": the word list " + path + " cannot be read";
                check.usable = false;
        } else {
                // A list that is not there arrives here as an empty one, so it gives "holds 0
                // words" and stays usable.
                check.text += "; the word list " + path + " holds " +
                              std::to_string(words->size()) +
                              (words->size() == 1 ? " word" : " words");
        }
        return check;
}
