// Settings the program cannot use as they stand.
#pragma once

#include <string>

namespace platform {
struct BadSetting;
}

// Tells the sysop on the local screen which value cannot be used and what to
// do about it, then ends the process with `exit_code`. Used where a value
// would not fit the field or buffer it belongs in: it is never cut silently
// into a wrong path.
[[noreturn]] void refuse_value(const std::string& setting,
                               const std::string& value,
                               const std::string& advice, int exit_code);

// The same for an environment setting that is not one of its values:
// exit code 2.
[[noreturn]] void refuse_setting(const platform::BadSetting& setting);
