// How a dialogue with the caller can end before its end.
#pragma once

#include <string>

struct CallerGone
{
        enum class Why {
                line_not_opened, // `text` is the line's name
                went_away, // the line dropped, the caller idled, the keyboard
                           // ended or was stopped: `text` is the log event
        };
        Why why = Why::went_away;
        std::string text;
};
