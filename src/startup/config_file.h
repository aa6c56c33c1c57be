// Loading and saving the configuration record of the control file.
#pragma once

#include "startup/config_record.h"

// Fills the record from the control file. Without a control file it makes
// the default record, tells the sysop, saves it and runs the editor; with a
// foreign one it ends the process at once with exit code 0.
void load_config(ConfigRecord& record);

// The default record, the sysop told, saved, then the editor. Never returns.
[[noreturn]] void make_default_config(ConfigRecord& record);

// Tidies the path fields in place and writes the 217 bytes at offset 0 of
// the control file, which is never truncated.
void save_config(ConfigRecord& record);

// Cuts a 41-byte text field after its last character that is not a blank.
void trim_trailing_blanks(platform::TextField<41>& field);

// The control file's DOS path: the host path and VORNEKA\ROTAKEY.CTL.
std::string control_file_path();
