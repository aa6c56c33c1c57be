// The sysop report: the report lines of the run posted as a private message
// into the sysop's message area of the host's message base.
#pragma once

#include "platform/dos/file_failure.h"
#include "records/config_record.h"

#include <optional>
#include <string>

// The run's message to the sysop.
struct Report
{
        std::string sysop; // to whom it goes (find_sysop_name)
        // The report lines this run wrote, with LF line ends, whatever
        // became of the report buffer file (report_line).
        std::string text;
};

// A file of the message area that could not be had, and why.
struct FailedFile
{
        std::string name;
        std::optional<platform::FileFailure> failure{};
};

// Posts `report` as a new message of the message area in `record`. Shows
// nothing and never ends the process. The result is the file that could
// not be opened, locked, read or written, with every file of the message
// area as it was found; none when the message was posted.
std::optional<FailedFile> post_sysop_report(const ConfigRecord& record,
                                            const Report& report);

// Cuts off a text of ours that a post left without its header (a run ended
// between the two), where the next message of the area in `record` goes,
// so that the host never posts after it; a text file made for the first
// message of a file and left without its text, or with that text alone, is
// removed. Under
// MESSAGE.CTL's lock, flushed. None when there was nothing to do or it was
// done; else the file that could not be opened, locked, read, cut or
// removed.
std::optional<FailedFile> repair_unfinished_post(const ConfigRecord& record);
