// The popups through which Enter changes the editor's choice fields.
#pragma once

#include "records/config_record.h"
#include "screen/keys.h"

#include <optional>

namespace platform {
class Screen;
}

// Enter on a choice field (2, 3 or 4): COM1 or COM2 into the port, ON or OFF
// into a switch; Esc leaves the value as it was. Gives why the wait for the
// sysop's key ended, when it ended without one.
std::optional<KeyWaitEnded> field_chooser(platform::Screen& screen,
                                          ConfigRecord& record, int field,
                                          const LocalKeys& keys);
