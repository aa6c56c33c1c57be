// The popups through which Enter changes the editor's choice fields.
#pragma once

#include "services/config_record.h"

// Enter on a choice field (2, 3 or 4): COM1 or COM2 into the port, ON or OFF
// into a switch; Esc leaves the value as it was.
void field_chooser(ConfigRecord& record, int field);
