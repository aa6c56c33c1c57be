// rotakey --check: the whole set-up looked at before the first caller meets
// it, one verdict per check.
#pragma once

#include "run/exit_code.h"

#include "sysop/check_verdicts.h"
#include "sysop/sysop_output.h"

#include <functional>
#include <string>

// What the checks found, counted.
struct CheckCounts
{
        int problems = 0;
        int notes    = 0;
};

// Runs every check without writing anything, trying as this user what a
// run's opens would meet, and gives `give` each verdict ("ok", "note" or
// "problem" with what is wrong and what to do) in the order a run meets
// what it checks.
CheckCounts run_setup_checks(
    const std::function<void(VerdictKind, const std::string&)>& give);

// The command: the lines of each verdict to `print`, then a summary of the
// problems and notes. Gives exit code 0 when no check finds a problem, 2
// otherwise.
ExitCode
check_setup(const std::function<void(const std::string&)>& print = print_line);
