// The full-screen configuration editor.
#pragma once

#include "run/exit_code.h"

#include "records/config_record.h"

namespace platform {
class Screen;
class TerminalHandOff;
} // namespace platform
struct LocalKeys;
struct RunState;

// Edits the record on the screen, saved under the run's host path,
// and gives the exit code the run ends with: 0 when the sysop leaves it,
// saved or not.
// A save that fails (exit code 2) or a wait for the sysop's key that ends
// without one (4, or 0 after its limit) is told on the way out, and the
// editor's windows stay as they stand.
// The terminal is lent to the DOS shell by `hand_off`.
ExitCode config_editor(ConfigRecord& record, RunState& state,
                       platform::Screen& screen,
                       platform::TerminalHandOff& hand_off,
                       const LocalKeys& keys);
