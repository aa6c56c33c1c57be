#include "sysop/sysop_commands.h"

#include "sysop/expire_user.h"
#include "sysop/setup_checks.h"
#include "sysop/sysop_output.h"
#include "sysop/user_status.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <variant>

namespace {

enum class NameOperand { none, optional, needed };

// The words after a command, read.
struct Operands
{
        bool tsv = false;
        std::string name; // the words of the name, joined by one blank
};

struct SysopCommand
{
        const char* word;
        const char* usage;
        bool takes_tsv;
        NameOperand name;
        ExitCode (*run)(const Operands& operands);
};

// clang-format off
constexpr SysopCommand commands[] = {
    {"--status", "rotakey --status [--tsv] [NAME]", true, NameOperand::optional,
     [](const Operands& o) { return show_status(o.name, o.tsv); }},
    {"--expire", "rotakey --expire NAME", false, NameOperand::needed,
     [](const Operands& o) { return expire_user(o.name); }},
    {"--check", "rotakey --check", false, NameOperand::none,
     [](const Operands&) { return check_setup(); }},
};
// clang-format on

const SysopCommand* find_command(const char* argument)
{
        for (const SysopCommand& command : commands)
                if (std::strcmp(argument, command.word) == 0)
                        return &command;
        return nullptr;
}

// The words after the command, or what is wrong with them. --tsv may stand
// anywhere among them, once; after "--" every word is the name's, so that a
// name may begin with dashes. A name may be given as several words (JOHN
// SMITH quoted or not).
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
                if (option && command.takes_tsv && !operands.tsv &&
                    std::strcmp(argument, "--tsv") == 0) {
                        operands.tsv = true;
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
        if (!named && command.name == NameOperand::needed)
                return word + " needs the user's name";
        return operands;
}

} // namespace

bool is_sysop_command(const char* argument)
{
        return find_command(argument) != nullptr;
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
            command.run(std::get<Operands>(operands)));
}
