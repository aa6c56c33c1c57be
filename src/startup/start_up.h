// The program's entry: the start-up sequence and the choice between the
// configuration editor and the ageing run.
#pragma once

#include "run/exit_code.h"

// Runs the whole program and gives its exit code. Every way out of a run,
// however deep, arrives here.
ExitCode start_up(int argc, char** argv);

// True when `argument` begins with CONFIG, /CONFIG or -CONFIG (letters
// compared without regard to case).
bool is_config_word(const char* argument);
