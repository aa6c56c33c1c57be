// The caller's serial line and the local keyboard, as the dialogue uses
// them. A local caller's line is never opened, read or written.
//
// A line that cannot be opened or has dropped takes no more bytes: they are
// dropped, and line_gone() says why, for the dialogue to end on.
#pragma once

#include "dialogue/caller_gone.h"
#include "dialogue/line_decoder.h"

#include <optional>
#include <string_view>

namespace platform {
class Keyboard;
class LineStream;
class StandardStreams;
} // namespace platform

// The caller's side of the dialogue, as the run hands it over: a remote
// caller talks on `stream`; for a local caller, at the console, the stream
// is only waited with, for the keyboard. Every text for the caller is also
// shown on the local screen through `local`, and the sysop may type for
// any caller on `keyboard`.
struct DialogueLine
{
        platform::LineStream& stream;
        platform::StandardStreams& local;
        platform::Keyboard& keyboard;
        bool remote = false;
        // How long a remote caller may type nothing (ROTAKEY_IDLE_SECONDS);
        // 0 for no limit.
        int idle_seconds = 0;
        // Changed by every byte read, while the line itself stays the same;
        // a new line decodes from the start.
        mutable LineDecoder decoder{};
};

// Why nothing passes on a remote caller's line any more; none while it
// works, and always for a local caller. This opens the line when nothing
// has yet.
std::optional<CallerGone> line_gone(const DialogueLine& line);

// The received byte (0 to 255) when one is ready, else -1; never waits.
// -1 at once for a local caller.
int line_get_char(const DialogueLine& line);

// Writes the byte; a LF (0Ah) is followed by a CR (0Dh). Does nothing for
// a local caller or a line that is gone.
void line_put_char(const DialogueLine& line, char byte);

// line_put_char for each byte up to the first zero byte, and one more CR
// after each LF: a LF inside a text goes out as LF, CR, CR.
void line_put_string(const DialogueLine& line, std::string_view text);

// The character of a waiting key of the local keyboard, without echo (an
// extended key gives 0, then its scan code), else -1 at once.
int local_get_key(const DialogueLine& line);

// A text for the caller: to the standard output (the local screen) and,
// for a remote caller, to the line.
void show_text(const DialogueLine& line, std::string_view text);

// Sends what the line still holds back. Due before the program pauses or
// ends, once the caller has seen all there is to see.
void flush_line(const DialogueLine& line);

// flush_line for the last words of a run, once its work is done: a line
// that takes nothing is waited for a few seconds only.
void flush_last_words(const DialogueLine& line);
