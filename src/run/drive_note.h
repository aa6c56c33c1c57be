// Why a file on a DOS drive cannot be opened: the window keeps its own
// words, the line on standard error adds the Linux path and the system's
// reason, or names the setting of a drive letter that no setting maps.
#pragma once

#include "platform/dos/file_failure.h"

#include <optional>
#include <string>

// "; drive X: is not mapped: set ROTAKEY_DRIVE_X" when `file_name` lies on
// an unmapped drive; a bare name lies in `host_path`. Empty otherwise.
std::string unmapped_drive_note(const std::string& file_name,
                                const std::string& host_path);

// " (/srv/bbs/GT/USER.CTL: Permission denied)": where the file `dos_path`
// lies on Linux and why the call on it failed; empty when nothing failed on
// it, or it names no Linux file.
std::string
open_failure_note(const std::string& dos_path,
                  const std::optional<platform::FileFailure>& failure);
