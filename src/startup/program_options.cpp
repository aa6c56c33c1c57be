#include "startup/program_options.h"

#include "startup/usage.h"
#include "sysop/sysop_commands.h"

#include <cstdio>
#include <cstring>

namespace {

struct ProgramOption
{
        const char* word;
        ExitCode (*answer)();
};

constexpr ProgramOption options[] = {
    {"--help",    print_usage  },
    {"-h",        print_usage  },
    {"--version", print_version},
};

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
                        return option.answer();
                std::fprintf(stderr,
                             "rotakey: %s takes nothing after it\n"
                             "Usage: rotakey %s\n",
                             first, first);
                return ExitCode::usage;
        }
        if (is_sysop_command(first) || std::strncmp(first, "--", 2) != 0)
                return std::nullopt;
        std::fprintf(stderr, "rotakey: unknown option %s; see rotakey --help\n",
                     first);
        return ExitCode::usage;
}
