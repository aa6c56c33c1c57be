#include "sysop/sysop_commands.h"

#include "sysop/expire_user.h"
#include "sysop/setup_checks.h"
#include "sysop/user_status.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

enum class NameOperand { none, optional, needed };

struct SysopCommand
{
        const char* word;
        const char* usage;
        bool takes_tsv; // --tsv may come first after the command
        NameOperand name;
        ExitCode (*run)(int argc, char** argv);
};

// clang-format off
constexpr SysopCommand commands[] = {
    {"--status", "rotakey --status [--tsv] [NAME]", true, NameOperand::optional,
     show_status},
    {"--expire", "rotakey --expire NAME", false, NameOperand::needed,
     expire_user},
    {"--check", "rotakey --check", false, NameOperand::none,
     [](int, char**) { return check_setup(); }},
};
// clang-format on

const SysopCommand* find_command(const char* argument)
{
        for (const SysopCommand& command : commands)
                if (std::strcmp(argument, command.word) == 0)
                        return &command;
        return nullptr;
}

// What is wrong with the words after the command; empty when nothing is. A
// name may be given as several words, but none of them is an option.
std::string operand_problem(const SysopCommand& command, int argc, char** argv)
{
        int first = 2;
        if (command.takes_tsv && first < argc &&
            std::strcmp(argv[first], "--tsv") == 0)
                ++first;
        const std::string word = command.word;
        if (first < argc && command.name == NameOperand::none)
                return word + " takes nothing after it";
        bool named = false;
        for (int i = first; i < argc; ++i) {
                if (std::strncmp(argv[i], "--", 2) == 0)
                        return "unexpected " + std::string(argv[i]) +
                               " after " + word;
                named = named || argv[i][0] != '\0';
        }
        if (!named && command.name == NameOperand::needed)
                return word + " needs the user's name";
        return "";
}

} // namespace

bool is_sysop_command(const char* argument)
{
        return find_command(argument) != nullptr;
}

ExitCode run_sysop_command(int argc, char** argv)
{
        const SysopCommand& command = *find_command(argv[1]);
        const std::string problem   = operand_problem(command, argc, argv);
        if (!problem.empty()) {
                std::fprintf(stderr, "rotakey: %s\nUsage: %s\n",
                             problem.c_str(), command.usage);
                return ExitCode::usage;
        }
        return command.run(argc, argv);
}
