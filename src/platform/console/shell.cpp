#include "platform/console/shell.h"

#include "platform/console/console.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/file_io.h"
#include "platform/process/environment.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {
namespace {

bool is_executable_file(const std::string& path)
{
        struct stat info = {};
        return file_io().stat(path, info) == 0 && S_ISREG(info.st_mode) &&
               file_io().access(path, X_OK) == 0;
}

// The file that exec would run for `name`: itself when it holds a slash,
// else the first executable of that name in a PATH directory.
std::string find_program(const std::string& name)
{
        if (name.find('/') != std::string::npos)
                return is_executable_file(name) ? name : std::string();
        const std::string path = get_env("PATH").value_or("/usr/bin:/bin");
        std::size_t start      = 0;
        for (;;) {
                const std::size_t end = path.find(':', start);
                // An empty entry is the current directory.
                const std::string entry = path.substr(start, end - start);
                const std::string dir =
                    entry.empty() ? std::string(".") : entry;
                const std::string candidate = dir + "/" + name;
                if (is_executable_file(candidate))
                        return candidate;
                if (end == std::string::npos)
                        return std::string();
                start = end + 1;
        }
}

void write_all(int fd, std::string_view bytes)
{
        while (!bytes.empty()) {
                const ssize_t done = ::write(fd, bytes.data(), bytes.size());
                if (done < 0 && errno == EINTR)
                        continue;
                if (done <= 0)
                        return; // a reminder that cannot be shown is no loss
                bytes.remove_prefix(static_cast<std::size_t>(done));
        }
}

// The terminal goes to the child in its normal modes; the console takes it
// back, raw mode and screen, however the run of the child ends.
class TerminalLent
{
public:
        explicit TerminalLent(TerminalHandOff& hand_off) : hand_off_(hand_off)
        {
                hand_off_.suspend();
        }
        ~TerminalLent() { hand_off_.resume(); }
        TerminalLent(const TerminalLent&)            = delete;
        TerminalLent& operator=(const TerminalLent&) = delete;

private:
        TerminalHandOff& hand_off_;
};

struct sigaction ignored_action()
{
        struct sigaction action = {};
        action.sa_handler       = SIG_IGN;
        sigemptyset(&action.sa_mask);
        return action;
}

// As system() does, the parent lets the terminal's Ctrl-C and Ctrl-\ go to
// the child alone while it waits.
class InterruptsIgnored
{
public:
        InterruptsIgnored()
        {
                const struct sigaction ignore = ignored_action();
                ::sigaction(SIGINT, &ignore, &old_int_);
                ::sigaction(SIGQUIT, &ignore, &old_quit_);
        }
        ~InterruptsIgnored()
        {
                ::sigaction(SIGINT, &old_int_, nullptr);
                ::sigaction(SIGQUIT, &old_quit_, nullptr);
        }
        InterruptsIgnored(const InterruptsIgnored&)            = delete;
        InterruptsIgnored& operator=(const InterruptsIgnored&) = delete;

private:
        struct sigaction old_int_  = {};
        struct sigaction old_quit_ = {};
};

// The child starts with every signal at its default and none blocked,
// whatever this process has set up for its own terminal handling.
bool spawn(const std::string& program, pid_t& child)
{
        posix_spawnattr_t attributes;
        if (::posix_spawnattr_init(&attributes) != 0)
                return false;
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int signal_number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE,
                                  SIGCHLD, SIGTSTP, SIGTTIN, SIGTTOU, SIGWINCH})
                sigaddset(&defaults, signal_number);
        sigset_t no_mask;
        sigemptyset(&no_mask);
        ::posix_spawnattr_setsigdefault(&attributes, &defaults);
        ::posix_spawnattr_setsigmask(&attributes, &no_mask);
        ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF |
                                                    POSIX_SPAWN_SETSIGMASK);
        std::string argument0 = program;
        char* argv[]          = {argument0.data(), nullptr};
        const int failed      = ::posix_spawn(&child, program.c_str(), nullptr,
                                              &attributes, argv, environ);
        ::posix_spawnattr_destroy(&attributes);
        return failed == 0;
}

void wait_for(pid_t child)
{
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
}

// A shell with job control gives the terminal back when it exits; one that
// is killed does not, and this process would then be stopped by its next
// terminal setting. It takes the terminal back when it had it.
void take_back_terminal(bool was_foreground)
{
        if (!was_foreground || ::tcgetpgrp(STDIN_FILENO) == ::getpgrp())
                return;
        const struct sigaction ignore = ignored_action();
        struct sigaction old          = {};
        ::sigaction(SIGTTOU, &ignore, &old);
        ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
        ::sigaction(SIGTTOU, &old, nullptr);
}

} // namespace

std::string command_interpreter()
{
        for (const char* name : {"COMSPEC", "SHELL"}) {
                const auto value = get_env(name);
                if (value && !value->empty())
                        return *value;
        }
        return "/bin/sh";
}

bool run_interactive_shell(TerminalHandOff& hand_off, std::string_view reminder)
{
        const std::string program = find_program(command_interpreter());
        if (program.empty())
                return false;
        const bool was_foreground = ::isatty(STDIN_FILENO) == 1 &&
                                    ::tcgetpgrp(STDIN_FILENO) == ::getpgrp();

        TerminalLent lent(hand_off);
        write_all(STDOUT_FILENO, std::string(reminder) + "\n");
        InterruptsIgnored interrupts;
        pid_t child = 0;
        if (!spawn(program, child))
                return false;
        wait_for(child);
        take_back_terminal(was_foreground);
        // The sysop may have made or renamed files in the shell.
        forget_directory_listings();
        return true;
}

} // namespace platform
