// Signals that, while the caller is waited on, end the run as the run
// decides instead of at once.
#pragma once

namespace platform {

enum class CaughtSignal {
        none,
        hang_up,   // SIGHUP: the caller's line or terminal hung up
        interrupt, // SIGINT
        terminate, // SIGTERM
};

// While one lives, SIGHUP, SIGINT and SIGTERM no longer end the process: the
// first of them that comes is kept for caught_signal(), and every wait for
// the caller's line or keyboard, and for a line to take output, ends at
// once. The run can then write its log line and end its own way. A signal
// that the parent set to be ignored stays ignored. One at a time.
class CaughtSignals
{
public:
        CaughtSignals();
        ~CaughtSignals(); // the former actions back; a caught signal is dropped
        CaughtSignals(const CaughtSignals&)            = delete;
        CaughtSignals& operator=(const CaughtSignals&) = delete;

        // SIGINT and SIGTERM take their former course again (with the
        // rescue of the terminal, and the end of the process) from now on;
        // SIGHUP is still caught. For the stretch after a change is stored,
        // in which a stop ends the run but a hang-up only ends the talk.
        void release_stops();
};

// The first signal caught, or none.
CaughtSignal caught_signal();

// A descriptor that is readable once a signal has been caught; -1 while no
// CaughtSignals lives. For the waits to watch.
int caught_signal_fd();

// Ends the process by the caught signal, as it would have ended at once:
// the caller's line gets its settings back, then the signal takes its
// former course. For a caught SIGINT or SIGTERM.
[[noreturn]] void end_by_caught_signal();

} // namespace platform
