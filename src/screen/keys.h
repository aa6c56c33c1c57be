// BIOS key codes and the waits that only the local keyboard can answer.
#pragma once

constexpr int KEY_UP        = 0x4800;
constexpr int KEY_DOWN      = 0x5000;
constexpr int KEY_LEFT      = 0x4B00;
constexpr int KEY_RIGHT     = 0x4D00;
constexpr int KEY_DELETE    = 0x5300;
constexpr int KEY_ALT_D     = 0x2000;
constexpr int KEY_ENTER     = 0x1C0D;
constexpr int KEY_ESC       = 0x011B;
constexpr int KEY_BACKSPACE = 0x0E08;
constexpr int KEY_SPACE     = 0x3920;
constexpr int KEY_F1        = 0x3B00;

// Waits for a key from the local keyboard. When the keyboard input has ended
// no key can come: the run ends with "*ERROR* Keyboard Input Ended" in the
// activity log and exit code 4. Under a limit (limit_sysop_wait), a wait
// that sees no key for that long ends the run with "*ERROR* No Sysop Key
// For %d Seconds" in the activity log and exit code 0.
int wait_for_key();

// A host that starts the program for a caller holds the line until it ends,
// so there no wait for the sysop may last for ever: each wait for a key
// lasts at most `seconds` (0: no limit, as for a sysop who asked for the
// editor).
void limit_sysop_wait(int seconds);
bool sysop_wait_limited();
