// Why a DOS file could not be had, handed with the outcome that tells of it
// to the message: the window names the file as DOS does, the host's line
// adds the Linux path and the system's reason.
#pragma once

#include <optional>
#include <string>
#include <utility>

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

        bool operator==(const FileFailure&) const = default;
};

// What was to be had (an open file, the bytes read from one), or none and
// why not; none and no failure where nothing failed but the file did not
// hold what was looked for.
template <typename Value>
class OrFailure : public std::optional<Value>
{
public:
        OrFailure(Value value) : std::optional<Value>(std::move(value)) {}
        OrFailure(std::optional<FileFailure> failure)
            : failure_(std::move(failure))
        {
        }

        const std::optional<FileFailure>& failure() const { return failure_; }

private:
        std::optional<FileFailure> failure_;
};

// True when the failure is a file that is not there, which alone counts as a
// missing file: one that is there but cannot be opened, examined or read is
// never taken for missing. A drive that no setting maps holds nothing, as an
// unknown drive on DOS gives "path not found".
bool is_missing(const FileFailure& failure);

// The system's reason: "Permission denied", "Input/output error".
std::string failure_reason(const FileFailure& failure);

} // namespace platform
