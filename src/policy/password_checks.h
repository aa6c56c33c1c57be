// The sysop's checks of a password beyond its length and reuse: the same
// for a new password a caller types and for one that USER.CTL holds.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class StrengthEstimator;
}

// Why a password fails, in the order the checks are made and the reasons
// are given.
enum class PasswordFault {
        characters, // a blank at an end, or a byte the host's log-on cannot
                    // take
        holds_name, // holds a word of the caller's name
        on_list,    // holds a word of the sysop's word list
        near_old,   // too close to one of the remembered passwords
        too_easy,   // scores below the least strength
};
inline constexpr std::size_t password_fault_count = 5;

// What a password is checked against besides itself.
struct PasswordContext
{
        std::string_view caller_name;
        std::string_view sysop_name;
        const std::vector<std::string>& word_list; // upper case
        // Newest first; an empty one is a slot not yet filled. One that is
        // the password itself is reuse, which is refused before these
        // checks: it is no near match (a stored password is always the
        // newest remembered one).
        const std::array<std::string, 3>& remembered;
        int least_strength; // 1 to 4
        const platform::StrengthEstimator& estimator;
};

// Every reason `password` fails, in the order of PasswordFault; none when
// it passes. Letter case never matters: the host keeps passwords in upper
// case.
std::vector<PasswordFault> password_faults(std::string_view password,
                                           const PasswordContext& context);

// The estimate's score, 0 to 4, of a password that takes 10 to the power
// `guesses_log10` guesses: more than 10^3 guesses is 1, more than 10^6 is
// 2, more than 10^8 is 3, more than 10^10 is 4.
int strength_score(double guesses_log10);

// Whether `password` holds `word`, also when a letter of it is typed as the
// digit or sign that commonly stands for it (0 for O, 1 for I or L, 3 for
// E, 4 for A, 5 for S, 7 for T, @ for A, $ for S).
bool holds_word(std::string_view password, std::string_view word);

// The words of a name: its runs of characters between blanks, upper case.
std::vector<std::string> name_words(std::string_view name);
