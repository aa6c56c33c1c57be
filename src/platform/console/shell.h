// The command interpreter, as DOS runs COMMAND.COM for a nested shell.
#pragma once

#include <string>
#include <string_view>

namespace platform {

class TerminalHandOff;

// COMSPEC when it is set (and not empty), else SHELL, else /bin/sh.
std::string command_interpreter();

// Starts the command interpreter as an interactive shell on the terminal
// with the process environment, and waits until it ends. `hand_off` hands
// the terminal over in its normal modes meanwhile and takes it back after.
// `reminder` is written on a line of its own first: a POSIX shell does not
// read the DOS PROMPT that carries it. False, with nothing run and the
// terminal left alone, when the interpreter cannot be started.
bool run_interactive_shell(TerminalHandOff& hand_off,
                           std::string_view reminder);

} // namespace platform
