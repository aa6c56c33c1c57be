// Settings the program cannot use as they stand.
#pragma once

#include "run/exit_code.h"

#include "host/too_long.h"

namespace platform {
struct BadSetting;
}
struct SysopConsole;

// Tells the sysop on the local screen which value cannot be used and what to
// do about it; gives `exit_code`, which the run ends with.
[[nodiscard]] ExitCode refuse_value(const SysopConsole& console,
                                    const TooLong& value, ExitCode exit_code);

// The same for an environment setting that is not one of its values:
// exit code 2.
[[nodiscard]] ExitCode refuse_setting(const SysopConsole& console,
                                      const platform::BadSetting& setting);
