// Leaving the configuration editor for a nested command prompt.
#pragma once

namespace platform {
class Screen;
class TerminalHandOff;
} // namespace platform

// Runs the command interpreter with a PROMPT that tells the sysop how to get
// back, puts PROMPT back afterwards and returns on a cleared screen; the
// caller draws its own screen again. The terminal is lent to the shell by
// `hand_off`.
void dos_shell(platform::Screen& screen, platform::TerminalHandOff& hand_off);
