// Waiting for the caller's next key, from the line or the local keyboard.
#pragma once

// The next key: the line is polled first, then the keyboard (where the
// sysop may type for the caller), sleeping while neither has anything.
// Ends the run with exit code 4 (one activity-log line, nothing changed)
// when the line drops, when a remote caller types nothing for the idle
// limit, or when a local caller's keyboard input has ended. For a remote
// caller an ended keyboard only means the sysop can type no more.
int next_caller_key();
