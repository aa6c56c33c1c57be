/*
 * Resolves a DOS path to a Linux one and puts the question to file_io(); the answer holds for that
 * moment only, and a later open may meet something else.
 */
#include "platform/dos/access_trial.h"

#include "platform/dos/dos_path.h"
#include "platform/dos/file_io.h"

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

Permissions missing_permissions(const std::string& dos_path, Permissions wanted)
{
        const auto path = resolve_dos_path(dos_path);
        if (!path)
                return wanted;
        // Each asked alone, so that the answer names what is missing.
        const auto lacks = [&](bool asked, int mode) {
                // A permission not asked for is never reported; any failure of the call, a missing
                // file included, counts as lacking.
                return asked && file_io().access(*path, mode) != 0;
        };
        return {lacks(wanted.read, R_OK), lacks(wanted.write, W_OK),
                lacks(wanted.search, X_OK)};
}

bool is_regular_file(const std::string& dos_path)
{
        const auto path = resolve_dos_path(dos_path);
        struct stat info
        {
        };
        // `info` is looked at only after stat has filled it.
        return path && file_io().stat(*path, info) == 0 &&
               S_ISREG(info.st_mode);
}

} // namespace platform
