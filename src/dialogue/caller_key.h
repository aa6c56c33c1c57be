// Waiting for the caller's next key, from the line or the local keyboard.
#pragma once

#include "dialogue/caller_gone.h"
#include "dialogue/serial_io.h"

#include <optional>

// Given instead of a key, once per idle stretch, when a remote caller has
// typed nothing for 30 seconds less than an idle limit of over a minute,
// or for half of a shorter limit.
constexpr int caller_idle_warning = -2;

// How long the caller of one entry has been idle since the last key, kept
// across the warning so that the limit still counts from that key.
struct IdleTime
{
        long idle_ms = 0;
        bool warned  = false;
};

// The next key: the line is polled first, then the keyboard (where the
// sysop may type for the caller), sleeping while neither has anything.
// An Enter that the line sends as two bytes (CR LF, LF CR, CR NUL) comes
// as its first byte only; an escape sequence from the line (a cursor or
// function key, see escape_sequence.h) does not come at all; a local key
// without a character code (0, then its scan code) comes as one 0. A key
// starts the idle time again.
//
// No key comes, but why the caller can type no more, when the line is gone,
// when a remote caller types nothing for the idle limit, when a local
// caller's keyboard input has ended, when Ctrl-C is typed on the local
// keyboard (the sysop's way out, for any caller; from the line it is a key
// like any other), or when a signal was caught (caught_signals.h): a
// hang-up is a lost line, SIGINT and SIGTERM stop the run. For a remote
// caller an ended keyboard only means the sysop can type no more.
struct CallerKey
{
        int key = 0; // a key or caller_idle_warning, unless `gone`
        std::optional<CallerGone> gone;
};

// How an escape sequence from the line comes: dropped whole, for an entry,
// or its Esc as a key, for a question that any key answers at once (a lone
// Esc could otherwise only be told from a sequence by what follows).
enum class LineEscape { dropped, as_key };

CallerKey next_caller_key(const DialogueLine& line, IdleTime& idle,
                          LineEscape escape = LineEscape::dropped);

// Why the talk with the caller ends for a signal caught meanwhile
// (caught_signals.h): a hang-up is a lost line, SIGINT and SIGTERM stop
// the run. None while none came.
std::optional<CallerGone> signal_gone();
