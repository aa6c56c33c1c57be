// The local console of the running program: standard output and standard
// input, shown and read as the PC's screen and keyboard.
#pragma once

#include "platform/console/console.h"

#include <memory>

namespace platform {

// The console as one object of all its parts, held by the top of the run;
// code that uses the console takes only the part it needs (console.h).
class LocalConsole : public Screen,
                     public Keyboard,
                     public Speaker,
                     public StandardStreams,
                     public TerminalHandOff
{
};

// The console on the process's standard descriptors. When standard output
// is a terminal the screen is drawn on it; otherwise only the standard-output
// bytes are written there and the screen lives in memory. Standard input (put
// into raw mode when it is a terminal) is the keyboard. Destroying it (on the
// way out of main) draws the last screen, leaves the cursor below it and
// restores the terminal; a signal that ends the process restores the terminal
// too. Keep one for the whole run.
std::unique_ptr<LocalConsole> make_system_console();

// An in-memory screen whose standard output goes to descriptor 1, with no
// keyboard (its input has ended) and no sound; it leaves the terminal
// alone.
std::unique_ptr<LocalConsole> make_headless_console();

} // namespace platform
