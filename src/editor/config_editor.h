// The full-screen configuration editor.
#pragma once

#include "services/config_record.h"

// Edits the record on the local console; ends the process (exit code 0).
[[noreturn]] void config_editor(ConfigRecord& record);
