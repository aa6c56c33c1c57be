#include "sysop/sysop_commands.h"

#include "sysop/expire_sweep.h"
#include "sysop/expire_user.h"
#include "sysop/password_audit.h"
#include "sysop/setup_checks.h"
#include "sysop/sysop_output.h"
#include "sysop/user_status.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <variant>

namespace {

enum class NameOperand { none, optional, needed };

// The option words a command may take, each at most once.
enum Word : unsigned {
        tsv_word    = 1U << 0,
        level_word  = 1U << 1, // --level L
        all_word    = 1U << 2,
        expire_word = 1U << 3,
};

struct OptionWord
{
        const char* word;
        Word bit;
};

constexpr OptionWord option_words[] = {
    {"--tsv",    tsv_word   },
    {"--level",  level_word },
    {"--all",    all_word   },
    {"--expire", expire_word},
};

// The words after a command, read.
struct Operands
{
        unsigned given = 0; // the option words given
        char level     = 0;
        std::string name; // the words of the name, joined by one blank

        bool has(Word word) const { return (given & word) != 0; }
};

struct SysopCommand
{
        const char* word;
        const char* usage;
        // The option words it takes. Users picked by --level or --all are
        // picked instead of by name: exactly one of the three is given.
        unsigned words;
        NameOperand name;
        ExitCode (*carry_out)(const Operands& operands);
};

ExitCode carry_out_expire(const Operands& o)
{
        if (o.has(level_word))
                return expire_level(o.level);
        if (o.has(all_word))
                return expire_all();
        return expire_user(o.name);
}

// clang-format off
constexpr SysopCommand commands[] = {
    {"--status", "rotakey --status [--tsv] [NAME]", tsv_word,
     NameOperand::optional,
     [](const Operands& o) { return show_status(o.name, o.has(tsv_word)); }},
    {"--expire", "rotakey --expire NAME\n"
                 "       rotakey --expire --level L\n"
                 "       rotakey --expire --all",
     level_word | all_word, NameOperand::needed, carry_out_expire},
    {"--check", "rotakey --check", 0, NameOperand::none,
     [](const Operands&) { return check_setup(); }},
    {"--audit", "rotakey --audit [--tsv] [--expire]", tsv_word | expire_word,
     NameOperand::none,
     [](const Operands& o) {
             return audit_passwords(o.has(tsv_word), o.has(expire_word));
     }},
};
// clang-format on

const SysopCommand* find_command(const char* argument)
{
        for (const SysopCommand& command : commands)
                if (std::strcmp(argument, command.word) == 0)
                        return &command;
        return nullptr;
}

const OptionWord* find_word(const char* argument)
{
        for (const OptionWord& word : option_words)
                if (std::strcmp(argument, word.word) == 0)
                        return &word;
        return nullptr;
}

// The words after the command, or what is wrong with them. Its option
// words may stand anywhere among them, each once; after "--" every word is
// the name's, so that a name may begin with dashes. A name may be given as
// several words (JOHN SMITH quoted or not). --level takes the word after
// it, which must be one character: an access level.
std::variant<Operands, std::string> read_operands(const SysopCommand& command,
                                                  int argc, char** argv)
{
        const std::string word = command.word;
        Operands operands;
        bool options_ended = false;
        bool named         = false;
        for (int i = 2; i < argc; ++i) {
                const char* argument = argv[i];
                if (!options_ended && std::strcmp(argument, "--") == 0) {
                        options_ended = true;
                        continue;
                }
                const bool option =
                    !options_ended && std::strncmp(argument, "--", 2) == 0;
                const OptionWord* taken =
                    option ? find_word(argument) : nullptr;
                if (taken != nullptr && (command.words & taken->bit) != 0 &&
                    !operands.has(taken->bit)) {
                        operands.given |= taken->bit;
                        if (taken->bit != level_word)
                                continue;
                        if (i + 1 == argc || std::strlen(argv[i + 1]) != 1)
                                return std::string(
                                    "--level needs an access level, one "
                                    "character");
                        operands.level = argv[++i][0];
                        continue;
                }
                if (option)
                        return "unexpected " + std::string(argument) +
                               " after " + word;
                if (command.name == NameOperand::none)
                        return word + " takes nothing after it";
                if (!operands.name.empty())
                        operands.name += ' ';
                operands.name += argument;
                named = named || argument[0] != '\0';
        }
        const unsigned choosers = command.words & (level_word | all_word);
        if (choosers == 0) {
                if (!named && command.name == NameOperand::needed)
                        return word + " needs the user's name";
                return operands;
        }
        const int chosen = (named ? 1 : 0) +
                           (operands.has(level_word) ? 1 : 0) +
                           (operands.has(all_word) ? 1 : 0);
        if (chosen == 0)
                return word + " needs the user's name, --level L or --all";
        if (chosen > 1)
                return word + " takes one of NAME, --level L and --all";
        return operands;
}

} // namespace

bool is_sysop_command(const char* argument)
{
        return find_command(argument) != nullptr;
}

std::string commands_taking(const char* argument)
{
        const OptionWord* word = find_word(argument);
        std::string named;
        for (const SysopCommand& command : commands)
                if (word != nullptr && (command.words & word->bit) != 0)
                        named += (named.empty() ? "" : " or ") +
                                 std::string(command.word);
        return named;
}

ExitCode run_sysop_command(int argc, char** argv)
{
        const SysopCommand& command = *find_command(argv[1]);
        const auto operands         = read_operands(command, argc, argv);
        if (const auto* problem = std::get_if<std::string>(&operands)) {
                std::fprintf(stderr, "rotakey: %s\nUsage: %s\n",
                             problem->c_str(), command.usage);
                return ExitCode::usage;
        }
        return finish_standard_output(
            command.carry_out(std::get<Operands>(operands)));
}
