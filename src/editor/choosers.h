// The popups through which Enter changes the editor's choice fields.
#pragma once

#include "services/config_record.h"

// COM1 or COM2 into com_port; Esc leaves it as it was.
void com_chooser(ConfigRecord& record);

// ON or OFF into text_log_on (field 3) or message_log_on (field 4).
void switch_chooser(ConfigRecord& record, int field);
