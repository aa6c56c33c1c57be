// The run's state: made by the start-up and passed to the code that needs it.
#pragma once

#include "platform/dos_file.h"

#include <cstdint>
#include <optional>
#include <string>

struct SysopConsole;

struct RunState
{
        // Where the run tells the sysop; set by the top that made the
        // console, before anything can be told.
        const SysopConsole* console = nullptr;
        std::optional<platform::DosFile> activity_log;
        std::optional<platform::DosFile> report_buffer;
        // BB= of GT.CNF, upper case, ends in '\'
        std::optional<std::string> bb_dir;
        std::string host_path;           // GTPATH, upper case, ends in '\'
        std::int16_t report_enabled = 0; // report_line writes
        std::int16_t log_enabled    = 0; // log_event writes
        // The two logs' names as the sysop gave them, for the notice of a
        // failed write.
        std::string report_buffer_name;
        std::string activity_log_name;
        // The sysop report is on for this run: report_line keeps its texts
        // and the report is posted, whatever becomes of the buffer file.
        bool report_on = false;
        // What report_line wrote in this run, with LF line ends: the text of
        // the run's message, whatever another start does to the buffer file
        // meanwhile, and also when that file could not be opened or written.
        std::string report_text;
        // What the log notices shown since the last pause owe of theirs.
        int notice_pause_owed_ms = 0;
};
