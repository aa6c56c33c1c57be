// Why a DOS file could not be had, kept for the message that tells of it:
// the window names the file as DOS does, the host's line adds the Linux path
// and the system's reason.
#pragma once

#include <optional>
#include <string>

namespace platform {

struct FileFailure
{
        // The file the DOS path resolved to; empty when it names no Linux
        // file (a drive that no setting maps).
        std::string linux_path;
        int error = 0; // errno of the call that failed; 0: not a regular file
        // Said instead of the system's reason when set: what the file is
        // not ("not a terminal"), where no call failed.
        std::string reason{};
};

// Keeps the failure as the latest one of the file `dos_path`.
void note_file_failure(const std::string& dos_path, FileFailure failure);

// Forgets the failures of `dos_path`: the file has been opened since.
void forget_file_failure(const std::string& dos_path);

// The latest failure met on the file `dos_path` since it was last opened.
std::optional<FileFailure> file_failure(const std::string& dos_path);

// True when the failure is a file that is not there, which alone counts as a
// missing file: one that is there but cannot be opened, examined or read is
// never taken for missing. A drive that no setting maps holds nothing, as an
// unknown drive on DOS gives "path not found".
bool is_missing(const FileFailure& failure);

// The system's reason: "Permission denied", "Input/output error".
std::string failure_reason(const FileFailure& failure);

} // namespace platform
