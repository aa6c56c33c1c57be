// The dates of the records as the program shows them.
#pragma once

#include <cstdint>
#include <string>

// The local date of a record time as callers are shown it: month, day and
// four-digit year without leading zeros, joined by minus signs (3-7-1993).
std::string record_date(std::int32_t time);
