/*
 * Compares names byte by byte through same_name_byte, and folds them to upper case for lookups by
 * key.
 */
#include "records/name_match.h"

#include "platform/dos/text_case.h"

#include <algorithm>

std::string_view stored_text(std::string_view field)
{
        // Without a zero byte find gives npos, and substr then takes the whole field.
        return field.substr(0, field.find('\0'));
}

bool names_match(std::string_view stored_name, std::string_view searched_name)
{
        if (stored_name.size() != searched_name.size())
                return false;
        for (std::size_t i = 0; i < stored_name.size(); ++i)
                if (!same_name_byte(stored_name[i], searched_name[i]))
                        return false;
        return true;
}

std::string name_key(std::string_view name)
{
        // The fold names_match applies to each byte that differs.
        return to_upper(name);
}
