#include "ageing/name_match.h"

#include "startup/text_case.h"

#include <algorithm>

std::string_view stored_text(std::string_view field)
{
        return field.substr(0, field.find('\0'));
}

namespace {

// Bytes that differ in more than the bit between a capital and a small
// letter are never equal as names compare them, and telling so needs no
// folding: most records of a search are rejected on their first such byte.
bool same_name_byte(char stored, char searched)
{
        if (stored == searched)
                return true;
        if (((static_cast<unsigned char>(stored) ^
              static_cast<unsigned char>(searched)) &
             ~0x20U) != 0)
                return false;
        return to_upper(stored) == to_upper(searched);
}

} // namespace

bool names_match(std::string_view stored_name, std::string_view searched_name)
{
        if (stored_name.size() != searched_name.size())
                return false;
        for (std::size_t i = 0; i < stored_name.size(); ++i)
                if (!same_name_byte(stored_name[i], searched_name[i]))
                        return false;
        return true;
}

bool field_holds_name(std::string_view field, std::string_view searched_name)
{
        if (searched_name.size() > field.size())
                return false;
        // A zero byte ends the stored text before the searched one ends.
        for (std::size_t i = 0; i < searched_name.size(); ++i)
                if (field[i] == '\0' ||
                    !same_name_byte(field[i], searched_name[i]))
                        return false;
        return searched_name.size() == field.size() ||
               field[searched_name.size()] == '\0';
}

std::string name_key(std::string_view name)
{
        // The fold names_match applies to each byte that differs.
        return to_upper(name);
}
