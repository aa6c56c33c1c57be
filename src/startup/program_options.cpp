#include "startup/program_options.h"

#include "platform/dos/text_case.h"
#include "startup/usage.h"
#include "sysop/sysop_commands.h"
#include "sysop/sysop_output.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

struct ProgramOption
{
        const char* word;
        ExitCode (*answer)();
};

// -? and /? are what a DOS user types for help.
constexpr ProgramOption options[] = {
    {"--help",    print_usage  },
    {"-h",        print_usage  },
    {"-?",        print_usage  },
    {"/?",        print_usage  },
    {"--version", print_version},
    {"-v",        print_version},
    {"-V",        print_version},
};

// The words a sysop means by a slip such as -status or /chek, each the
// name of an option or command spelled with two dashes.
constexpr const char* command_names[] = {"status", "check", "expire",
                                         "audit",  "help",  "version"};

// True when `typed` is `name`, or is one letter more, less or other, the
// letters compared without regard to case.
bool within_one_letter(std::string_view typed, std::string_view name)
{
        const auto same = [](char a, char b) {
                return to_upper(a) == to_upper(b);
        };
        if (typed.size() > name.size())
                std::swap(typed, name);
        if (name.size() - typed.size() > 1)
                return false;
        const auto [t, n] =
            std::mismatch(typed.begin(), typed.end(), name.begin(), same);
        if (t == typed.end())
                return true;
        // After the first difference the rest is equal, past one letter
        // of the longer word, or one of each when they are as long.
        const auto rest = static_cast<std::size_t>(n - name.begin()) + 1;
        const std::size_t skipped =
            typed.size() == name.size() ? rest : rest - 1;
        return std::equal(
            typed.begin() + static_cast<std::ptrdiff_t>(skipped), typed.end(),
            name.begin() + static_cast<std::ptrdiff_t>(rest), name.end(), same);
}

bool same_letters(std::string_view typed, std::string_view name)
{
        return std::equal(
            typed.begin(), typed.end(), name.begin(), name.end(),
            [](char a, char b) { return to_upper(a) == to_upper(b); });
}

// The command that `word` names (or misses by one letter, unless `exactly`
// is asked); none for other words.
const char* meant_command(std::string_view word, bool exactly)
{
        for (const char* name : command_names)
                if (exactly ? same_letters(word, name)
                            : within_one_letter(word, name))
                        return name;
        return nullptr;
}

// The command a first argument that is no option of ours was meant to be:
// a dash, two dashes or a slash and a word one letter from a command's
// name, or the bare name itself. None for every other word, the host's own
// (-N1, /N1, CONFIG and its forms) among them.
const char* meant_by(const char* first)
{
        const std::string_view word = first;
        if (word.starts_with("--"))
                return meant_command(word.substr(2), false);
        if (word.starts_with('-') || word.starts_with('/'))
                return meant_command(word.substr(1), false);
        return meant_command(word, true);
}

ExitCode refuse(const char* first)
{
        if (const std::string commands = commands_taking(first);
            !commands.empty())
                std::fprintf(stderr,
                             "rotakey: %s goes after %s; see rotakey --help\n",
                             first, commands.c_str());
        else if (const char* meant = meant_by(first))
                std::fprintf(stderr,
                             "rotakey: unknown option %s; did you mean --%s?\n",
                             first, meant);
        else
                std::fprintf(stderr,
                             "rotakey: unknown option %s; see rotakey --help\n",
                             first);
        return ExitCode::usage;
}

} // namespace

std::optional<ExitCode> answer_program_option(int argc, char** argv)
{
        if (argc < 2)
                return std::nullopt;
        const char* first = argv[1];
        for (const ProgramOption& option : options) {
                if (std::strcmp(first, option.word) != 0)
                        continue;
                if (argc == 2)
                        return finish_standard_output(option.answer());
                std::fprintf(stderr,
                             "rotakey: %s takes nothing after it\n"
                             "Usage: rotakey %s\n",
                             first, first);
                return ExitCode::usage;
        }
        // "--" ends the options: what follows is the host's, as without it.
        if (is_sysop_command(first) || std::strcmp(first, "--") == 0)
                return std::nullopt;
        if (std::strncmp(first, "--", 2) == 0 || meant_by(first) != nullptr)
                return refuse(first);
        return std::nullopt;
}
