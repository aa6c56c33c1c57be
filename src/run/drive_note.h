// Why a file on a DOS drive cannot be opened, when the reason is a drive
// letter that no setting maps: the window keeps its own words, the line on
// standard error names the setting.
#pragma once

#include <string>

// "; drive X: is not mapped: set ROTAKEY_DRIVE_X" when `file_name` lies on
// an unmapped drive; a bare name lies in `host_path`. Empty otherwise.
std::string unmapped_drive_note(const std::string& file_name,
                                const std::string& host_path);
