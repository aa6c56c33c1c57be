#include "dialogue/caller_key.h"

#include "dialogue/escape_sequence.h"
#include "dialogue/serial_io.h"
#include "platform/console.h"
#include "platform/line_stream.h"
#include "platform/line_wait.h"

#include <string>
#include <utility>

namespace {

constexpr int nul    = 0x00;
constexpr int ctrl_c = 0x03;
constexpr int lf     = 0x0A;
constexpr int cr     = 0x0D;
constexpr int esc    = 0x1B;

// The warning comes this long before the idle limit, for limits over
// twice as long.
constexpr long idle_warning_lead_ms = 30'000;

// The line byte that began the last Enter from the line, while its partner
// may still follow; 0 otherwise. It outlives one entry: the LF of a CR LF
// may arrive after the entry that the CR ended.
int open_line_end = 0;

// The escape sequence the line is in the middle of. The local keyboard
// sends none: its keys come decoded.
EscapeSequence line_escape;

// False for the second byte of a two-byte Enter.
bool starts_a_key(int byte)
{
        const bool partner =
            (open_line_end == cr && (byte == lf || byte == nul)) ||
            (open_line_end == lf && byte == cr);
        open_line_end = !partner && (byte == cr || byte == lf) ? byte : 0;
        return !partner;
}

// A waiting key from the line or the keyboard, else -1.
int take_key(const DialogueLine& line, LineEscape escape)
{
        for (int byte = line_get_char(line); byte >= 0;
             byte     = line_get_char(line)) {
                if (!starts_a_key(byte))
                        continue;
                // The sequence is followed even when its Esc is a key, so
                // that its tail never reaches a later entry.
                const bool swallowed = line_escape.swallows(byte);
                if (!swallowed || (escape == LineEscape::as_key && byte == esc))
                        return byte;
        }
        const int key = local_get_key();
        if (key == 0)
                local_get_key(); // the scan code of a key without character
        return key;
}

CallerKey gone_away(std::string event)
{
        return {
            0, CallerGone{CallerGone::Why::went_away, std::move(event)}
        };
}

} // namespace

CallerKey next_caller_key(const DialogueLine& line, IdleTime& idle,
                          LineEscape escape)
{
        const bool remote       = line.remote;
        const int limit_seconds = remote ? platform::idle_limit_seconds() : 0;
        const long limit_ms     = limit_seconds * 1000L;
        const long warning_ms   = limit_ms > 2 * idle_warning_lead_ms
                                      ? limit_ms - idle_warning_lead_ms
                                      : limit_ms;
        for (;;) {
                const int key = take_key(line, escape);
                if (key == ctrl_c && !remote)
                        return gone_away("*ERROR* Stopped From The Keyboard");
                if (key >= 0) {
                        idle = IdleTime{};
                        return {key, std::nullopt};
                }
                if (auto gone = line_gone(line))
                        return {0, std::move(gone)};

                platform::Keyboard& keyboard = platform::keyboard();
                const bool keyboard_gone     = keyboard.keyboard_ended();
                if (!remote && keyboard_gone)
                        return gone_away("*ERROR* Keyboard Input Ended");
                if (limit_ms > 0 && idle.idle_ms >= limit_ms)
                        return gone_away("*ERROR* Caller Inactive For " +
                                         std::to_string(limit_seconds) +
                                         " Seconds");
                const bool warning_due = warning_ms < limit_ms && !idle.warned;
                if (warning_due && idle.idle_ms >= warning_ms) {
                        idle.warned = true;
                        return {caller_idle_warning, std::nullopt};
                }
                const long until_ms = warning_due ? warning_ms : limit_ms;
                // An ended keyboard stays readable: it must not wake the
                // wait.
                idle.idle_ms += line.stream.wait_for_input(
                    remote, keyboard_gone ? -1 : keyboard.key_fd(),
                    limit_ms > 0 ? static_cast<int>(until_ms - idle.idle_ms)
                                 : -1);
        }
}
