#include "ageing/name_match.h"

#include "startup/text_case.h"

#include <algorithm>
#include <cstring>

std::string_view stored_text(const std::uint8_t* field, std::size_t width)
{
        const void* end = std::memchr(field, 0, width);
        const std::size_t length =
                end != nullptr
                        ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - field)
                        : width;
        return {reinterpret_cast<const char*>(field), length};
}

bool names_match(std::string_view stored_name, std::string_view searched_name)
{
        return std::equal(
            stored_name.begin(), stored_name.end(), searched_name.begin(),
            searched_name.end(),
            [](char a, char b) { return to_upper(a) == to_upper(b); });
}
