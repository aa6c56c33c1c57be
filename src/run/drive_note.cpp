/*
 * Builds two endings for an error line on standard error, each empty when it has nothing to tell,
 * so that present_notice can append both unchecked.
 */
#include "run/drive_note.h"

#include "platform/dos/dos_drive.h"

std::string unmapped_drive_note(const std::string& file_name,
                                const std::string& host_path)
{
        const bool rooted =
            !file_name.empty() && (file_name[0] == '\\' || file_name[0] == '/');
        const bool on_drive     = file_name.size() >= 2 && file_name[1] == ':';
        // A rooted name or one with a drive is judged by itself, D:\LOG.TXT by its D:, but a bare
        // LOG.TXT by the host path.
        const std::string& path = rooted || on_drive ? file_name : host_path;
        const auto letter       = platform::unmapped_drive(path);
        if (!letter)
                return "";
        return std::string("; drive ") + *letter + ": is not mapped: set " +
               platform::drive_setting(*letter);
}

std::string
open_failure_note(const std::string& dos_path,
                  const std::optional<platform::FileFailure>& failure)
{
        if (!failure || failure->linux_path.empty())
                return "";
        const std::string reason = platform::failure_reason(*failure);
        // The DOS path is the Linux path as it stands, so the reason is enough.
        if (failure->linux_path == dos_path)
                return " (" + reason + ")";
        return " (" + failure->linux_path + ": " + reason + ")";
}
