// rotakey --check: the whole set-up looked at before the first caller meets
// it, one line per check.
#pragma once

#include "run/exit_code.h"

#include "sysop/sysop_output.h"

#include <functional>
#include <string>

// Runs every check without writing anything and gives `print` one line per
// verdict: "ok" or "problem" with what is wrong and what to do. Gives exit
// code 0 when every check is ok, 2 otherwise.
ExitCode
check_setup(const std::function<void(const std::string&)>& print = print_line);
