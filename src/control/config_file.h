// Loading and saving the configuration record of the control file. Each
// takes the host path under which the control file lies.
#pragma once

#include "host/host_environment.h"
#include "host/too_long.h"
#include "platform/dos/file_failure.h"
#include "records/config_record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

// What the control file holds at its head.
enum class ConfigRead {
        loaded,     // a configuration record of this program
        missing,    // there is no such file
        unreadable, // it is there, but cannot be opened, examined or read
        empty,      // fewer than 2 bytes: a first start ended before its save
        foreign,    // the first word is not 100
        short_file, // the first word is 100, but the 217 bytes are not there
};

// What a read of the configuration record came to, and why a file that is
// `unreadable` is so.
struct ConfigReading
{
        ConfigRead read;
        std::optional<platform::FileFailure> failure{};
};

// Reads the configuration record without changing any file; `record` is
// filled only when the result is `loaded`.
ConfigReading read_config(ConfigRecord& record, const std::string& host_path);

// The control file cannot be had: not opened, read, made, locked or written
// whole ("Unable To Open" ROTAKEY.CTL), GT.CNF cannot be read for the
// defaults, or a value of the record does not fit its field.
struct ControlFileFailed
{
        std::optional<platform::FileFailure> failure{};
};
// The record reached the control file, but the flush that follows failed:
// the disk did not confirm it.
struct ControlFileUnconfirmed
{
};
using ConfigProblem = std::variant<ControlFileFailed, GtCnfFailed, TooLong,
                                   ControlFileUnconfirmed>;

// What load_config found.
enum class ConfigLoad {
        loaded,       // the record came from the control file
        made_default, // the default record was made and saved: a first start
        foreign,      // not this program's: left alone, the run ends at once
};

// Fills the record from the control file. Without a control file (none
// there, or one that a first start left empty or short) it makes the
// default record and saves it; the sysop is then told and edits it. One
// that is there but cannot be read is a problem, and nothing is written.
[[nodiscard]] std::variant<ConfigLoad, ConfigProblem>
load_config(ConfigRecord& record, const std::string& host_path);

// The default record, from GT.CNF, saved whole.
[[nodiscard]] std::optional<ConfigProblem>
make_default_config(ConfigRecord& record, const std::string& host_path);

// What GT.CNF gives for the default record: the last CM= value before the
// SM= line (0 without one) and the SM= directory ending in a backslash, not
// yet upper case; none when there is no GT.CNF.
struct HostDefaults
{
        std::int16_t com_port = 0;
        std::optional<std::string> message_area;
};
GtCnfRead<HostDefaults> read_gt_cnf_defaults(const std::string& host_path);

// A default path of the system's: the host path and `name`, when it fits
// a 41-byte path field whole.
std::optional<std::string> default_path(const std::string& host_path,
                                        const char* name);

// Tidies the path fields in place and writes the 217 bytes at offset 0 of
// the control file, which is never truncated. A write that fails leaves the
// file as it was; one whose flush fails has changed it
// (ControlFileUnconfirmed).
[[nodiscard]] std::optional<ConfigProblem>
save_config(ConfigRecord& record, const std::string& host_path);

// Cuts a 41-byte text field after its last character that is not a blank.
void trim_trailing_blanks(platform::TextField<41>& field);

// The control file's DOS path: the host path and VORNEKA\ROTAKEY.CTL.
std::string control_file_path(const std::string& host_path);
