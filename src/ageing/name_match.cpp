#include "ageing/name_match.h"

#include "startup/text_case.h"

#include <algorithm>

bool names_match(std::string_view stored_name, std::string_view searched_name)
{
        return std::equal(
            stored_name.begin(), stored_name.end(), searched_name.begin(),
            searched_name.end(),
            [](char a, char b) { return to_upper(a) == to_upper(b); });
}
