// How a run ends, as the host reads it in the exit status.
#pragma once

enum class ExitCode : int {
        done        = 0, // the run finished, or the editor was left
        no_gtpath   = 1, // GTPATH is not set, or is too long
        no_output   = 1, // a sysop's command could not write its answer
        cannot_open = 2, // a file cannot be opened, read or written, a value
                         // does not fit, a setting is not one of its values
        usage       = 2, // a sysop's command was given wrong words
        no_user     = 3, // the caller has no entry in USER.CTL
        caller_gone = 4, // the line dropped, the caller idled, the keyboard
                         // ended or was stopped: nothing was changed
        no_history = 6,  // the caller's history record is missing
};

// The process's exit status.
constexpr int exit_status(ExitCode code)
{
        return static_cast<int>(code);
}
