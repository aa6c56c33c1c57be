// The program's own options, answered before anything is opened: --help
// (or -h), --version, and a first word that looks like an option but is
// none, which must never start a run on the caller's line.
#pragma once

#include "run/exit_code.h"

#include <optional>

// The exit code when argv[1] is one of the program's options or an unknown
// option; none when the arguments are the host's (no arguments, CONFIG and
// its forms, or words that are ignored) or a sysop command.
std::optional<ExitCode> answer_program_option(int argc, char** argv);
