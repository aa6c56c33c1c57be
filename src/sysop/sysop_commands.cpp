#include "sysop/sysop_commands.h"

#include "sysop/expire_user.h"
#include "sysop/setup_checks.h"
#include "sysop/user_status.h"

#include <cstring>

namespace {

struct SysopCommand
{
        const char* word;
        int (*run)(int argc, char** argv);
};

constexpr SysopCommand commands[] = {
    {"--status", show_status},
    {"--expire", expire_user},
    {"--check", [](int, char**) { return check_setup(); }},
};

const SysopCommand* find_command(const char* argument)
{
        for (const SysopCommand& command : commands)
                if (std::strcmp(argument, command.word) == 0)
                        return &command;
        return nullptr;
}

} // namespace

bool is_sysop_command(const char* argument)
{
        return find_command(argument) != nullptr;
}

int run_sysop_command(int argc, char** argv)
{
        return find_command(argv[1])->run(argc, argv);
}
