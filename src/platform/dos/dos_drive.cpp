/*
 * Takes the drive letter off the front of a DOS path and looks up its mapping in the environment.
 */
#include "platform/dos/dos_drive.h"

#include "platform/process/environment.h"

namespace platform {

std::string drive_setting(char letter)
{
        return std::string("ROTAKEY_DRIVE_") + letter;
}

std::optional<char> unmapped_drive(const std::string& dos_path)
{
        if (dos_path.size() < 2 || dos_path[1] != ':')
                return std::nullopt;
        char letter = dos_path[0];
        // Setting names carry the upper-case letter, so "c:" looks up ROTAKEY_DRIVE_C.
        if (letter >= 'a' && letter <= 'z')
                letter = static_cast<char>(letter - 'a' + 'A');
        // A path such as "1:" counts as one without a drive.
        if (letter < 'A' || letter > 'Z')
                return std::nullopt;
        if (get_env(drive_setting(letter)).value_or("").empty())
                return letter;
        return std::nullopt;
}

} // namespace platform
