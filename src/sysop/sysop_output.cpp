#include "sysop/sysop_output.h"

#include "platform/cp437.h"
#include "platform/terminal_renderer.h"
#include "services/notices.h"

#include <cstdio>

std::string shown_text(std::string_view cp437)
{
        static const bool utf8 =
            platform::traits_for(platform::read_terminal_environment()).utf8;
        return platform::cp437_to_text(cp437, utf8);
}

std::string counted(long long count, const char* one, const char* many)
{
        return std::to_string(count) + ' ' + (count == 1 ? one : many);
}

void print_line(const std::string& line)
{
        std::fputs(line.c_str(), stdout);
        std::fputc('\n', stdout);
}

void sysop_stop(const std::string& message, int exit_code)
{
        std::fflush(stdout);
        std::fprintf(stderr, "rotakey: %s\n", message.c_str());
        end_process(exit_code);
}
