// Settings the program cannot use as they stand.
#pragma once

#include <string>

// Tells the sysop on the local screen which value cannot be used and what to
// do about it, then ends the process with `exit_code`. Used where a value
// would not fit the field or buffer it belongs in: it is never cut silently
// into a wrong path.
[[noreturn]] void refuse_value(const std::string& setting,
                               const std::string& value,
                               const std::string& advice, int exit_code);
