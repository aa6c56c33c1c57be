// How the host's records are found by the caller's name.
#pragma once

#include <string>
#include <string_view>

// The zero-terminated text of a record field, read where it lies (the whole
// field when it holds no terminator).
std::string_view stored_text(std::string_view field);

// Equal over the whole length, the letters a to z and A to Z compared without
// regard to case, every other byte exactly.
bool names_match(std::string_view stored_name, std::string_view searched_name);

// names_match of the field's zero-terminated text (stored_text), compared
// where it lies, without looking for its end first.
bool field_holds_name(std::string_view field, std::string_view searched_name);

// The name as the search compares it: two names match exactly when their
// keys are equal, so records can be looked up by key.
std::string name_key(std::string_view name);
