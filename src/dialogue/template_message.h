// The sysop's message file, shown to the caller with per-user variables
// filled in.
#pragma once

#include "platform/dos/file_failure.h"

#include <cstdint>
#include <optional>

struct CallerInfo;
struct DialogueLine;
struct ConfigRecord;
struct HistoryRecord;
struct UserRecord;

// Shows the ANSI message file to a caller whose `ansi` is 1 (the ASCII one
// when it cannot be opened), the ASCII file to any other caller: on the
// local screen, and on the line for a remote caller. Not `shown`, with
// nothing shown, when neither file can be opened.
struct MessageShown
{
        bool shown = false;
        // Why the ASCII file, the last one tried, could not be had.
        std::optional<platform::FileFailure> failure{};
};

[[nodiscard]] MessageShown show_template(const DialogueLine& line,
                                         const ConfigRecord& config,
                                         const CallerInfo& caller,
                                         const UserRecord& user,
                                         const HistoryRecord& history);

// The same, with the clock's reading `now` for the date variables.
[[nodiscard]] MessageShown
show_template_at(const DialogueLine& line, const ConfigRecord& config,
                 const CallerInfo& caller, const UserRecord& user,
                 const HistoryRecord& history, std::int64_t now);
