/*
 * Reads one masked line into a fixed buffer. read_line takes keys from next_caller_key, sorts them
 * with kind_of and acts on each, while `count` holds how many characters are stored. The buffer is
 * zero from `count` on, so the text is terminated at every moment.
 */
#include "dialogue/line_input.h"

#include "dialogue/caller_key.h"
#include "dialogue/serial_io.h"
#include "platform/console/console.h"
#include "platform/dos/text_case.h"

#include <string>

namespace {

constexpr int bs  = 0x08;
constexpr int lf  = 0x0A;
constexpr int cr  = 0x0D;
constexpr int del = 0x7F;

// What a password character shows instead of itself.
constexpr char mask = '*';

constexpr char idle_warning[] = "\a\nAre You Still There?\n";
// The one line a caller gets before an idle call is ended.
constexpr char idle_goodbye[] =
    "\nNo Response, Goodbye. Your Password Was Not Changed.\n";

enum class KeyKind { enter, erase, stored, dropped };

// Expects a real key: caller_idle_warning is negative and would come out as dropped, so read_line
// handles it first.
KeyKind kind_of(int key)
{
        if (key == cr || key == lf)
                return KeyKind::enter;
        if (key == bs || key == del)
                return KeyKind::erase;
        if ((key >= 0x20 && key <= 0x7E) || (key >= 0x80 && key <= 0xFE))
                return KeyKind::stored;
        return KeyKind::dropped;
}

// To the local screen and the caller's line alike.
void echo(const DialogueLine& line, std::string_view bytes)
{
        line.local.write_stdout(bytes);
        for (const char byte : bytes)
                line_put_char(line, byte);
}

} // namespace

std::optional<CallerGone> read_line(const DialogueLine& line,
                                    LineBuffer& buffer, std::string_view prompt)
{
        show_text(line, prompt);
        buffer.fill('\0');
        std::size_t count = 0;
        IdleTime idle;
        for (;;) {
                const CallerKey next = next_caller_key(line, idle);
                // Only the idle end gets a goodbye; the other reasons return below without a word.
                if (next.gone && next.gone->why == CallerGone::Why::idle) {
                        show_text(line, idle_goodbye);
                        flush_last_words(line);
                }
                if (next.gone)
                        return next.gone;
                const int key = next.key;
                if (key == caller_idle_warning) {
                        // The entry goes on where it stood.
                        show_text(line, idle_warning);
                        show_text(line, prompt);
                        // After five typed characters the caller sees the prompt and five
                        // asterisks again, matching what is in the buffer.
                        echo(line, std::string(count, mask));
                        continue;
                }
                switch (kind_of(key)) {
                case KeyKind::enter:
                        line.local.write_stdout("\n\r");
                        line_put_char(line, '\n');
                        line_put_char(line, '\r');
                        // Runs over the whole buffer; the zero bytes after the text stay zero.
                        for (char& c : buffer)
                                c = to_upper(c);
                        return std::nullopt;
                case KeyKind::erase:
                        // With nothing typed a Backspace echoes nothing, so it cannot eat into the
                        // prompt.
                        if (count > 0) {
                                buffer[--count] = '\0';
                                echo(line, "\b \b");
                        }
                        break;
                case KeyKind::stored:
                        // Stopping at 20 keeps the last of the 21 bytes zero, which entry_text in
                        // new_password.cpp relies on to find the end.
                        if (count < line_input_limit) {
                                buffer[count++] = static_cast<char>(key);
                                echo(line, std::string_view(&mask, 1));
                        }
                        break;
                case KeyKind::dropped:
                        break;
                }
        }
}
