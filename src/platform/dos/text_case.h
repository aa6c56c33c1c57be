// Upper case as DOS folds it: the letters a to z only.
#pragma once

#include <string>
#include <string_view>

inline char to_upper(char c)
{
        return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string to_upper(std::string_view text)
{
        std::string result(text);
        for (char& c : result)
                c = to_upper(c);
        return result;
}
