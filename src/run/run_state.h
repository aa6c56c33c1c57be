// The run's state: made by the start-up and passed to the code that needs it.
#pragma once

#include "run/log_file.h"

#include <optional>
#include <string>

struct SysopConsole;

struct RunState
{
        // Where the run tells the sysop; set by the top that made the
        // console, before anything can be told.
        const SysopConsole* console = nullptr;
        LogFile activity_log;  // log_event writes
        LogFile report_buffer; // report_line writes
        // BB= of GT.CNF, upper case, ends in '\'
        std::optional<std::string> bb_dir;
        std::string host_path; // GTPATH, upper case, ends in '\'
        // The sysop report is on for this run: report_line writes its texts
        // to the buffer file and to the run's own text of the report, which
        // is posted whatever becomes of that file.
        bool report_on = false;
        // What the log notices shown since the last pause owe of theirs.
        int notice_pause_owed_ms = 0;
};
