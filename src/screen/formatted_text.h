// printf-style formatting into a string that grows to fit the whole text.
#pragma once

#include <cstdarg>
#include <string>

[[gnu::format(printf, 1, 0)]] std::string format_text_v(const char* format,
                                                        va_list args);
