/*
 * Turns polled input into one key or one reason to stop. Each turn of next_caller_key looks for a
 * caught signal, then a waiting key, then a lost line, an ended keyboard, the idle limit and the
 * warning, and sleeps only when none of these applies. The idle count lives in the caller's
 * IdleTime and the decoder state in the line, so both carry over from one call to the next.
 */
#include "dialogue/caller_key.h"

#include "dialogue/serial_io.h"
#include "platform/console/console.h"
#include "platform/line/caught_signals.h"
#include "platform/line/line_stream.h"

#include <string>
#include <utility>

namespace {

constexpr int ctrl_c = 0x03;
constexpr int esc    = 0x1B;

// The warning comes this long before an idle limit over a minute, and at
// half of a shorter one.
constexpr long idle_warning_lead_ms   = 30'000;
// At exactly 60'000 ms both rules give a warning at 30'000, so the warning time does not jump
// where they meet.
constexpr long shortest_lead_limit_ms = 2 * idle_warning_lead_ms;

// A limit of 300 seconds warns at 270'000 ms, one of 40 seconds at 20'000. No limit (0) gives 0,
// which is harmless because next_caller_key tests the limit before it uses this value.
long idle_warning_ms(long limit_ms)
{
        return limit_ms > shortest_lead_limit_ms
                   ? limit_ms - idle_warning_lead_ms
                   : limit_ms / 2;
}

struct TakenKey
{
        int key            = -1; // -1: none waiting
        bool from_keyboard = false;
};

// A waiting key from the line or the keyboard.
TakenKey take_key(const DialogueLine& line, LineEscape escape)
{
        for (int byte = line_get_char(line); byte >= 0;
             byte     = line_get_char(line)) {
                // The second byte of an Enter is dropped before the escape decoder sees it.
                if (!line.decoder.starts_a_key(byte))
                        continue;
                // The sequence is followed even when its Esc is a key, so
                // that its tail never reaches a later entry.
                const bool swallowed = line.decoder.escape.swallows(byte);
                // With as_key, Esc [ A gives the Esc at once; the '[' and 'A' are swallowed by
                // later calls.
                if (!swallowed || (escape == LineEscape::as_key && byte == esc))
                        return {byte, false};
        }
        const int key = local_get_key(line);
        if (key == 0)
                local_get_key(line); // the scan code of a key without character
        // A 0 still counts as a key taken, so a local function key restarts the idle time too.
        return {key, key >= 0};
}

CallerKey gone(CallerGone::Why why, std::string event)
{
        return {
            0, CallerGone{why, std::move(event)}
        };
}

} // namespace

std::optional<CallerGone> signal_gone()
{
        using Why = CallerGone::Why;
        switch (platform::caught_signal()) {
        case platform::CaughtSignal::none:
                return std::nullopt;
        case platform::CaughtSignal::hang_up:
                return CallerGone{Why::line_lost,
                                  "*ERROR* Caller Connection Lost"};
        case platform::CaughtSignal::interrupt:
                return CallerGone{Why::stopped, "*ERROR* Stopped By SIGINT"};
        case platform::CaughtSignal::terminate:
                return CallerGone{Why::stopped, "*ERROR* Stopped By SIGTERM"};
        }
        return std::nullopt;
}

CallerKey next_caller_key(const DialogueLine& line, IdleTime& idle,
                          LineEscape escape)
{
        using Why               = CallerGone::Why;
        const bool remote       = line.remote;
        // A local caller gets a limit of 0, which turns off both the warning and the idle end and
        // makes the wait below endless.
        const int limit_seconds = remote ? line.idle_seconds : 0;
        const long limit_ms     = limit_seconds * 1000L;
        const long warning_ms   = idle_warning_ms(limit_ms);
        for (;;) {
                if (auto stop = signal_gone())
                        return {0, std::move(stop)};
                const TakenKey taken = take_key(line, escape);
                // The sysop's way out, whoever the caller.
                if (taken.key == ctrl_c && taken.from_keyboard)
                        return gone(Why::went_away,
                                    "*ERROR* Stopped From The Keyboard");
                if (taken.key >= 0) {
                        // This clears `warned` as well, so the next idle stretch gets its own
                        // warning.
                        idle = IdleTime{};
                        return {taken.key, std::nullopt};
                }
                // Asked only when no key is waiting, so that input which arrived before the line
                // dropped is still handed out.
                if (auto lost = line_gone(line))
                        return {0, std::move(lost)};

                const bool keyboard_gone = line.keyboard.keyboard_ended();
                if (!remote && keyboard_gone)
                        return gone(Why::went_away,
                                    "*ERROR* Keyboard Input Ended");
                // Tested before the warning: a wait that overshoots both times ends the call
                // without one.
                if (limit_ms > 0 && idle.idle_ms >= limit_ms)
                        return gone(Why::idle,
                                    "*ERROR* Caller Inactive For " +
                                        std::to_string(limit_seconds) +
                                        " Seconds");
                const bool warning_due = limit_ms > 0 && !idle.warned;
                if (warning_due && idle.idle_ms >= warning_ms) {
                        idle.warned = true;
                        return {caller_idle_warning, std::nullopt};
                }
                // The checks above leave idle_ms below until_ms, so a limited wait is always
                // positive. With a limit of 120 seconds the first wait is at most 90'000 ms, and
                // the one after the warning about 30'000.
                const long until_ms = warning_due ? warning_ms : limit_ms;
                // An ended keyboard stays readable: it must not wake the
                // wait.
                idle.idle_ms += line.stream.wait_for_input(
                    remote, keyboard_gone ? -1 : line.keyboard.key_fd(),
                    limit_ms > 0 ? static_cast<int>(until_ms - idle.idle_ms)
                                 : -1);
        }
}
