// One of the run's two logs: the activity log or the report buffer.
#pragma once

#include "platform/dos/dos_file.h"

#include <optional>
#include <string>

struct LogFile
{
        // None when it could not be opened, or once a write to it failed:
        // it then takes nothing more in this run.
        std::optional<platform::DosFile> file;
        // As the sysop gave it, for the notice of a failed write.
        std::string name;
};
