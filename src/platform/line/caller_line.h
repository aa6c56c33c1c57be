// The descriptor behind the caller's line: a serial device or
// pseudo-terminal opened by path, or a descriptor handed over by the host
// ("fd:N", a serial line or a socket).
#pragma once

#include "platform/dos/file_failure.h"

#include <optional>
#include <string>
#include <string_view>

#include <termios.h>

namespace platform {

// The line as the sysop named it: ROTAKEY_LINE, or when that is unset or
// empty `com_device`, the device of the configured COM port.
std::string line_name(const std::string& com_device);

// Why a run would refuse the line that `name` names (ROTAKEY_LINE, or a COM
// port's device), for the sysop's check before the first caller to read
// after the name; empty when a run can open it. What the path alone shows
// is judged first; then it is opened and closed again as a run opens it
// (never as the controlling terminal, without waiting for a carrier). A
// handed-over descriptor ("fd:N") can be judged only in the run it is
// handed to.
std::string line_refusal(const std::string& name);

class CallerLine
{
public:
        // Opens a path read-write, never as the controlling terminal, or
        // takes over "fd:N". A terminal is switched to raw byte passing with
        // its speed and data format left alone.
        // Gives why not when the line cannot be had.
        static OrFailure<CallerLine> open(const std::string& name);

        CallerLine(CallerLine&& other) noexcept;
        CallerLine& operator=(CallerLine&&) = delete;
        CallerLine(const CallerLine&)       = delete;
        ~CallerLine(); // the terminal settings as found; a path is closed

        int fd() const { return fd_; }

        // Appends what has arrived, without waiting. False once the line
        // has dropped (hang-up, end of stream, I/O error); what arrived
        // before that is still appended.
        bool read_available(std::string& into);

        // Sends all bytes, waiting while the line takes no more, but for at
        // most `stall_ms` at a time (-1 for no limit). False when the line
        // dropped or stalled for longer, or a signal was caught
        // (caught_signals.h) while it waited.
        bool write_all(std::string_view bytes, int stall_ms);

private:
        CallerLine(int fd, bool owned, bool socket);

        int fd_      = -1;
        bool owned_  = false; // opened by path: ours to close
        bool socket_ = false;
        std::optional<termios> saved_; // a terminal's settings as found
};

// Puts the line's terminal settings back from a signal handler, before the
// process dies of the signal. Async-signal-safe.
void restore_line_settings_for_signal() noexcept;

} // namespace platform
