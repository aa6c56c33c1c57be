/*
 * Turns the host's bytes into terminal text and sends a command's lines to standard output and its
 * reasons to standard error. Lines go through stdio's buffer without a check of each write, so
 * finish_standard_output has to come after the last of them to learn whether they arrived.
 */
#include "sysop/sysop_output.h"

#include "platform/console/cp437.h"
#include "platform/console/terminal_renderer.h"
#include "run/problem_notices.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

std::string shown_text(std::string_view cp437)
{
        // Static, so the terminal environment is read at the first call alone and each later call
        // reuses the answer.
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

ExitCode sysop_stop(const std::string& message, ExitCode exit_code)
{
        // Lines still in the buffer go out first, so they come before the reason when both streams
        // end in one place.
        std::fflush(stdout);
        std::fprintf(stderr, "rotakey: %s\n", message.c_str());
        return exit_code;
}

ExitCode sysop_stop(const SysopStop& stop)
{
        if (const auto* problem = std::get_if<HostProblem>(&stop)) {
                const CommandConsole console;
                return tell_host_problem(console.told, *problem);
        }
        const CommandStop& own = std::get<CommandStop>(stop);
        return sysop_stop(own.message, own.exit_code);
}

ExitCode finish_standard_output(ExitCode exit_code)
{
        // Cleared because a successful flush need not touch errno, and an old value would pass for
        // the reason. When only an earlier write failed, it stays 0 and the message names no
        // cause.
        errno              = 0;
        const bool flushed = std::fflush(stdout) == 0;
        const int reason   = errno;
        // A write that failed before this flush left its mark in ferror.
        if (flushed && std::ferror(stdout) == 0)
                return exit_code;
        if (reason != 0)
                std::fprintf(stderr,
                             "rotakey: Unable To Write the standard output "
                             "(%s)\n",
                             std::strerror(reason));
        else
                std::fputs("rotakey: Unable To Write the standard output\n",
                           stderr);
        return exit_code == ExitCode::done ? ExitCode::no_output : exit_code;
}
