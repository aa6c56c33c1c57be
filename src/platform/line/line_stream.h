// The caller's line as the dialogue uses it: a byte stream with a carrier,
// and the wait for the caller's next byte or the sysop's next key. The real
// one is a CallerStream (caller_stream.h), the tests have a fake.
#pragma once

#include "platform/dos/file_failure.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// What became of the line.
enum class LineFault {
        none,
        cannot_open, // the line could not be opened: nothing was sent
        dropped, // hang-up, end of stream or I/O error, nothing left to read
};

class LineStream
{
public:
        virtual ~LineStream() = default;

        // The next byte that has come from the caller (0 to 255), else -1;
        // never waits.
        virtual int read_byte() = 0;

        // Sends the bytes in order, in blocks: they leave at the latest at
        // the next flush. A line that is gone takes none.
        virtual void write(std::string_view bytes) = 0;

        // Sends every byte written so far. Due before the program waits,
        // pauses or ends.
        virtual void flush() = 0;

        // Sends every byte written so far as flush() does, but waits only a
        // few seconds for a line that takes nothing: for the last words to
        // a caller, said when the run's work is done, which must not keep
        // it from ending.
        virtual void flush_last() = 0;

        // Flushes, then sleeps until the line (only when `with_line`: a
        // local caller's line is never touched) or the keyboard descriptor
        // `key_fd` (-1 for none) may have input, or `timeout_ms` (-1 for no
        // limit) has passed. Gives the milliseconds slept. It may return
        // early, with nothing to read.
        virtual int wait_for_input(bool with_line, int key_fd,
                                   int timeout_ms) = 0;

        // Whether the line works; a byte that came is never lost to this: a
        // dropped line counts as dropped only once nothing is left to read.
        virtual LineFault fault() = 0;

        // The line as the sysop named it (ROTAKEY_LINE, or the COM port's
        // device), for the notice when it cannot be opened.
        virtual std::string name() = 0;

        // Why the line could not be opened (LineFault::cannot_open), for the
        // same notice; none while nothing failed.
        virtual std::optional<FileFailure> open_failure() const
        {
                return std::nullopt;
        }
};

} // namespace platform
