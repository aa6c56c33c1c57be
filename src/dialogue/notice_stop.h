// The dialogue's fatal stop for a file it cannot open: the notice alone,
// without the trace in the logs.
#pragma once

#include "services/notices.h"
#include "services/run_state.h"

#include <string>

[[noreturn]] inline void stop_cannot_open(const std::string& path)
{
        show_notice(path.c_str(), NOTICE_CANNOT_OPEN);
        // show_notice ends the process for this code; the type system does
        // not know that.
        end_process(EXIT_CANNOT_OPEN);
}
