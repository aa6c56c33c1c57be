// A setting the program cannot use as it stands.
#pragma once

#include <string>

// A value that would not fit the field or buffer it belongs in: it is never
// cut silently into a wrong path.
struct TooLong
{
        std::string setting; // as the sysop knows it, "SM= In GT.CNF"
        std::string value;
        std::string advice; // what to do about it
};
