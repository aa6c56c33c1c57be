// How a dialogue with the caller can end before its end.
#pragma once

#include "platform/dos/file_failure.h"

#include <optional>
#include <string>

struct CallerGone
{
        enum class Why {
                line_not_opened, // `text` is the line's name
                // For the rest, `text` is the log event.
                line_lost, // the line dropped, or hung up (SIGHUP)
                idle,      // a remote caller typed nothing for the idle limit
                went_away, // the keyboard ended or was stopped (Ctrl-C)
                stopped,   // SIGINT or SIGTERM: the run ends by the signal
        };
        Why why = Why::went_away;
        std::string text;
        // line_not_opened: why the line could not be had.
        std::optional<platform::FileFailure> failure{};
};
