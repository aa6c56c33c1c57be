// The sysop's commands beside the door: --status, --expire, --check and
// --audit.
// They read the host and the control file as a run does, never open the
// caller's line or draw the PC screen, and print plain text.
#pragma once

#include "run/exit_code.h"

#include <string>

// True when `argument` names one of the commands, in exactly its spelling.
bool is_sysop_command(const char* argument);

// The commands that take the option word `argument` (--tsv, --level, ...),
// "--status" or "--status or --audit"; empty for any other word.
std::string commands_taking(const char* argument);

// Runs the command that argv[1] names and gives its exit code; the words
// after it are checked first, and a usage error is refused with the
// command's usage line on standard error. An answer that cannot be written
// to standard output ends it with ExitCode::no_output.
ExitCode run_sysop_command(int argc, char** argv);
