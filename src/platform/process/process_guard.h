// What the process sets up before it opens any file.
#pragma once

namespace platform {

// Opens each of descriptors 0, 1 and 2 that is closed on /dev/null, so that
// no file the program opens later can become standard input, output or
// error (a host that starts the program with standard output closed would
// otherwise get the caller's screen written into that file).
void guard_standard_descriptors();

// Switches core dumps off for the whole run: the process holds the typed and
// the remembered passwords in memory. A fatal signal still ends the process
// with that signal.
void forbid_core_dumps();

} // namespace platform
