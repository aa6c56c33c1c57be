// How the host's records are found by the caller's name.
#pragma once

#include "platform/dos/text_case.h"

#include <string>
#include <string_view>

// The zero-terminated text of a record field, read where it lies (the whole
// field when it holds no terminator).
std::string_view stored_text(std::string_view field);

// Equal over the whole length, the letters a to z and A to Z compared without
// regard to case, every other byte exactly.
bool names_match(std::string_view stored_name, std::string_view searched_name);

// Bytes that differ in more than the bit between a capital and a small
// letter are never equal as names compare them, and telling so needs no
// folding: most records of a search are rejected on their first such byte.
inline bool same_name_byte(char stored, char searched)
{
        if (stored == searched)
                return true;
        if (((static_cast<unsigned char>(stored) ^
              static_cast<unsigned char>(searched)) &
             ~0x20U) != 0)
                return false;
        return to_upper(stored) == to_upper(searched);
}

// names_match of the field's zero-terminated text (stored_text), compared
// where it lies, without looking for its end first. Inline: a search of a
// long file calls it for every record.
inline bool field_holds_name(std::string_view field,
                             std::string_view searched_name)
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

// The name as the search compares it: two names match exactly when their
// keys are equal, so records can be looked up by key.
std::string name_key(std::string_view name);
