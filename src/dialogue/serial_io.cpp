/*
 * Carries text and keys between the dialogue and the caller, through the stream, screen and
 * keyboard that a DialogueLine refers to. A text for the caller enters at show_text, which writes
 * it to the local screen and then hands it to line_put_string for the line. The functions that use
 * the stream test line.remote first, so a local caller's stream is left alone.
 */
#include "dialogue/serial_io.h"

#include "platform/console/console.h"
#include "platform/line/line_stream.h"

#include <string>

namespace {

constexpr char lf = '\n';
constexpr char cr = '\r';

// What a LF byte goes out as.
constexpr std::string_view lf_cr = "\n\r";

} // namespace

std::optional<CallerGone> line_gone(const DialogueLine& line)
{
        if (!line.remote)
                return std::nullopt;
        // A line that never opened is reported with the stream's name and its open failure, a
        // dropped one with a fixed text. A working line falls out of the switch to the empty
        // result below.
        switch (line.stream.fault()) {
        case platform::LineFault::none:
                break;
        case platform::LineFault::cannot_open:
                return CallerGone{CallerGone::Why::line_not_opened,
                                  line.stream.name(),
                                  line.stream.open_failure()};
        case platform::LineFault::dropped:
                return CallerGone{CallerGone::Why::line_lost,
                                  "*ERROR* Caller Connection Lost"};
        }
        return std::nullopt;
}

int line_get_char(const DialogueLine& line)
{
        if (!line.remote)
                return -1;
        return line.stream.read_byte();
}

void line_put_char(const DialogueLine& line, char byte)
{
        if (!line.remote)
                return;
        if (byte == lf)
                line.stream.write(lf_cr);
        else
                line.stream.write(std::string_view(&byte, 1));
}

void line_put_string(const DialogueLine& line, std::string_view text)
{
        if (!line.remote)
                return;
        // The text is converted in full before the single write: "A\nB" becomes A, LF, CR, CR, B.
        std::string wire;
        for (const char byte : text) {
                if (byte == '\0')
                        break;
                wire += byte;
                if (byte == lf)
                        wire.append(2, cr);
        }
        line.stream.write(wire);
}

int local_get_key(const DialogueLine& line)
{
        // Asking for a waiting key first is what lets this return at once when there is none.
        if (!line.keyboard.key_waiting())
                return -1;
        return line.keyboard.read_char();
}

void show_text(const DialogueLine& line, std::string_view text)
{
        line.local.write_stdout(text);
        line_put_string(line, text);
}

void flush_line(const DialogueLine& line)
{
        if (line.remote)
                line.stream.flush();
}

void flush_last_words(const DialogueLine& line)
{
        if (line.remote)
                line.stream.flush_last();
}
