// The sysop's key, for the windows that wait for one.
#pragma once

// Waits for a key from the local keyboard. When the keyboard input has ended
// no key can come: the run ends with "*ERROR* Keyboard Input Ended" in the
// activity log and exit code 4. Under a limit (limit_sysop_wait), a wait
// that sees no key for that long ends the run with "*ERROR* No Sysop Key
// For %d Seconds" in the activity log and exit code 0.
int wait_for_key();
