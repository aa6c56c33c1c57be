#include "policy/password_checks.h"

#include "platform/dos/text_case.h"
#include "platform/process/strength_estimator.h"

#include <algorithm>

namespace {

// A name word this short is in too many good passwords to refuse them.
constexpr std::size_t shortest_name_word = 3;

// The letters a digit or sign commonly stands for, in upper case.
std::string_view letters_for(char c)
{
        switch (c) {
        case '0':
                return "O";
        case '1':
                return "IL";
        case '3':
                return "E";
        case '4':
                return "A";
        case '5':
                return "S";
        case '7':
                return "T";
        case '@':
                return "A";
        case '$':
                return "S";
        default:
                return "";
        }
}

bool same_character(char typed, char wanted)
{
        typed  = to_upper(typed);
        wanted = to_upper(wanted);
        return typed == wanted ||
               letters_for(typed).find(wanted) != std::string_view::npos;
}

bool is_digit(char c)
{
        return c >= '0' && c <= '9';
}

// The text with each run of digits as one '0': two passwords that differ
// only in their digits give the same skeleton.
std::string digit_skeleton(std::string_view text)
{
        std::string skeleton;
        for (std::size_t i = 0; i < text.size(); ++i) {
                if (!is_digit(text[i]))
                        skeleton += to_upper(text[i]);
                else if (i == 0 || !is_digit(text[i - 1]))
                        skeleton += '0';
        }
        return skeleton;
}

bool contains(const std::string& outer, const std::string& inner)
{
        return outer.find(inner) != std::string::npos;
}

// A remembered password shorter than the shortest new one (the host's own,
// from before the first change) is held inside too many passwords to count
// as a near match that way.
constexpr std::size_t shortest_held_password = 4;

bool is_near(std::string_view password, std::string_view before)
{
        const std::string a = to_upper(password);
        const std::string b = to_upper(before);
        if (b.empty() || a == b)
                return false;
        std::string reversed(b.rbegin(), b.rend());
        return digit_skeleton(a) == digit_skeleton(b) ||
               (b.size() >= shortest_held_password && contains(a, b)) ||
               contains(b, a) || a == reversed;
}

// The host's log-on reads printable ASCII and drops blanks at the ends.
bool has_bad_characters(std::string_view password)
{
        if (password.empty())
                return false;
        if (password.front() == ' ' || password.back() == ' ')
                return true;
        return std::any_of(password.begin(), password.end(), [](char c) {
                const auto byte = static_cast<unsigned char>(c);
                return byte < 0x20 || byte > 0x7E;
        });
}

// The estimate knows words in lower case; a password whose case does not
// count is estimated as the lower-case text it stands for.
std::string to_lower(std::string_view text)
{
        std::string lower(text);
        for (char& c : lower)
                if (c >= 'A' && c <= 'Z')
                        c = static_cast<char>(c - 'A' + 'a');
        return lower;
}

std::vector<std::string> user_words(const PasswordContext& context)
{
        std::vector<std::string> words;
        for (const std::string& word : name_words(context.caller_name))
                words.push_back(to_lower(word));
        for (const std::string& word : name_words(context.sysop_name))
                words.push_back(to_lower(word));
        for (const std::string& word : context.word_list)
                words.push_back(to_lower(word));
        return words;
}

} // namespace

int strength_score(double guesses_log10)
{
        constexpr double thresholds[] = {3, 6, 8, 10};
        int score                     = 0;
        for (const double threshold : thresholds)
                if (guesses_log10 > threshold)
                        ++score;
        return score;
}

bool holds_word(std::string_view password, std::string_view word)
{
        if (word.empty() || word.size() > password.size())
                return false;
        for (std::size_t start = 0; start + word.size() <= password.size();
             ++start)
                if (std::equal(word.begin(), word.end(),
                               password.begin() +
                                   static_cast<std::ptrdiff_t>(start),
                               [](char wanted, char typed) {
                                       return same_character(typed, wanted);
                               }))
                        return true;
        return false;
}

// Cold: kept with the rarely run code, so that the many runs that check no
// password map no more of the program than before.
[[gnu::cold]] std::vector<std::string> name_words(std::string_view name)
{
        std::vector<std::string> words;
        std::string word;
        for (const char c : name) {
                if (c != ' ') {
                        word += to_upper(c);
                        continue;
                }
                if (!word.empty())
                        words.push_back(word);
                word.clear();
        }
        if (!word.empty())
                words.push_back(word);
        return words;
}

// Cold: kept with the rarely run code, so that the many runs that check no
// password map no more of the program than before.
[[gnu::cold]] std::vector<PasswordFault>
password_faults(std::string_view password, const PasswordContext& context)
{
        std::vector<PasswordFault> faults;
        if (has_bad_characters(password))
                faults.push_back(PasswordFault::characters);
        const auto name = name_words(context.caller_name);
        if (std::any_of(name.begin(), name.end(), [&](const std::string& w) {
                    return w.size() >= shortest_name_word &&
                           holds_word(password, w);
            }))
                faults.push_back(PasswordFault::holds_name);
        if (std::any_of(
                context.word_list.begin(), context.word_list.end(),
                [&](const std::string& w) { return holds_word(password, w); }))
                faults.push_back(PasswordFault::on_list);
        if (std::any_of(context.remembered.begin(), context.remembered.end(),
                        [&](const std::string& before) {
                                return is_near(password, before);
                        }))
                faults.push_back(PasswordFault::near_old);
        const double guesses = context.estimator.guesses_log10(
            to_lower(password), user_words(context));
        if (strength_score(guesses) < context.least_strength)
                faults.push_back(PasswordFault::too_easy);
        return faults;
}
