// Settings the program cannot use as they stand.
#pragma once

#include "run/exit_code.h"

#include <string>

namespace platform {
struct BadSetting;
}
struct SysopConsole;

// A value that would not fit the field or buffer it belongs in: it is never
// cut silently into a wrong path.
struct TooLong
{
        std::string setting; // as the sysop knows it, "SM= In GT.CNF"
        std::string value;
        std::string advice; // what to do about it
        ExitCode exit_code;
};

// Tells the sysop on the local screen which value cannot be used and what to
// do about it; gives the value's exit code, which the run ends with.
[[nodiscard]] ExitCode refuse_value(const SysopConsole& console,
                                    const TooLong& value);

// The same for an environment setting that is not one of its values:
// exit code 2.
[[nodiscard]] ExitCode refuse_setting(const SysopConsole& console,
                                      const platform::BadSetting& setting);
