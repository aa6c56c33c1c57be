// The program's own --help and --version texts.
#pragma once

#include "run/exit_code.h"

// Each prints to standard output and gives exit code 0; no file is touched.
ExitCode print_usage();
ExitCode print_version();
