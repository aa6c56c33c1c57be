// Loading and saving the configuration record of the control file.
#pragma once

#include "services/config_record.h"

#include <cstdint>
#include <optional>
#include <string>

// What the control file holds at its head.
enum class ConfigRead {
        loaded,     // a configuration record of this program
        missing,    // the file cannot be opened
        empty,      // fewer than 2 bytes: a first start ended before its save
        foreign,    // the first word is not 100
        short_file, // the first word is 100, but the 217 bytes are not there
};

// Reads the configuration record without changing any file; `record` is
// filled only when the result is `loaded`.
ConfigRead read_config(ConfigRecord& record);

// What load_config did.
enum class ConfigLoad {
        loaded,       // the record came from the control file
        made_default, // the default record was made and saved: a first start
};

// Fills the record from the control file. Without a control file it makes
// the default record and saves it; the sysop is then told and edits it. With
// a foreign one it ends the process at once with exit code 0.
[[nodiscard]] ConfigLoad load_config(ConfigRecord& record);

// The default record, from GT.CNF, saved whole.
void make_default_config(ConfigRecord& record);

// What GT.CNF gives for the default record: the last CM= value before the
// SM= line (0 without one) and the SM= directory ending in a backslash, not
// yet upper case; none when GT.CNF cannot be opened.
struct HostDefaults
{
        std::int16_t com_port = 0;
        std::optional<std::string> message_area;
};
std::optional<HostDefaults> read_gt_cnf_defaults();

// A default path of the system's: the host path and `name`, when it fits
// a 41-byte path field whole.
std::optional<std::string> default_path(const char* name);

// Tidies the path fields in place and writes the 217 bytes at offset 0 of
// the control file, which is never truncated.
void save_config(ConfigRecord& record);

// Cuts a 41-byte text field after its last character that is not a blank.
void trim_trailing_blanks(platform::TextField<41>& field);

// The control file's DOS path: the host path and VORNEKA\ROTAKEY.CTL.
std::string control_file_path();
