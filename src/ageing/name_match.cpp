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
        if (stored_name.size() != searched_name.size())
                return false;
        for (std::size_t i = 0; i < stored_name.size(); ++i)
                if (stored_name[i] != searched_name[i] &&
                    to_upper(stored_name[i]) != to_upper(searched_name[i]))
                        return false;
        return true;
}
