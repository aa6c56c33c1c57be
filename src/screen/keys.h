// BIOS key codes and the waits that only the local keyboard can answer.
#pragma once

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

// What a wait for the local keyboard gave: a key, or why none came. Ending
// the run is the caller's business.
struct LocalKey
{
        enum class End {
                none,           // `key` holds the BIOS key code
                keyboard_ended, // the keyboard input has ended: no key can come
                limit_passed,   // no key within `limit_seconds`
        };
        End end           = End::none;
        int key           = 0;
        int limit_seconds = 0;
};

// Waits for a key from the local keyboard, under a limit
// (limit_sysop_wait) for at most that long without a key.
LocalKey read_local_key();

// A host that starts the program for a caller holds the line until it ends,
// so there no wait for the sysop may last for ever: each wait for a key
// lasts at most `seconds` (0: no limit, as for a sysop who asked for the
// editor).
void limit_sysop_wait(int seconds);
bool sysop_wait_limited();
