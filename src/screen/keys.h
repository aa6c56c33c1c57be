// BIOS key codes and the waits that only the local keyboard can answer.
#pragma once

#include <variant>

namespace platform {
class Keyboard;
}

constexpr int key_up        = 0x4800;
constexpr int key_down      = 0x5000;
constexpr int key_left      = 0x4B00;
constexpr int key_right     = 0x4D00;
constexpr int key_delete    = 0x5300;
constexpr int key_alt_d     = 0x2000;
constexpr int key_enter     = 0x1C0D;
constexpr int key_esc       = 0x011B;
constexpr int key_backspace = 0x0E08;
constexpr int key_space     = 0x3920;
constexpr int key_f1        = 0x3B00;

// Why a wait for the sysop's key ended without one.
struct KeyWaitEnded
{
        bool keyboard_ended = false; // else no key came within limit_seconds
        int limit_seconds   = 0;
};

// What a step that waits for the sysop's key gave: its own value, or why
// the wait ended without a key. Ending the run is the caller's business.
template <class Value>
using Waited = std::variant<Value, KeyWaitEnded>;

// The local keyboard as the waits for the sysop's key use it. A host that
// starts the program for a caller holds the line until it ends, so there
// no wait for the sysop may last for ever: each wait for a key lasts at
// most `limit_seconds` (0: no limit, as for a sysop who asked for the
// editor).
struct LocalKeys
{
        platform::Keyboard& keyboard;
        int limit_seconds = 0;
};

// Waits for a key (its BIOS key code) from the local keyboard. No key comes
// when the keyboard input has ended or, under a limit, when none came for
// that long; every key starts the limit again.
Waited<int> wait_for_key(const LocalKeys& keys);
