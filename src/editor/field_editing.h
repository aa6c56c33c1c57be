// The editing steps of the editor's text fields (1 and 5 to 9). Each works
// on the current field of the state and does nothing on a choice field.
#pragma once

#include "editor/editor_state.h"
#include "records/config_record.h"

#include <optional>

namespace platform {
class Screen;
}

// Brings every text field to its full width: blanks after the text, the
// terminator right after the width, a longer text cut there.
void pad_text_fields(ConfigRecord& record);

// The character a key stores in the field, or nothing when the character
// filter drops the key.
std::optional<char> character_to_store(int field, int key);

// Overwrites the character under the cursor; on the last one the cursor
// stays, so further characters replace it.
void type_character(platform::Screen& screen, EditorState& state,
                    ConfigRecord& record, int key);
// Blanks the character left of the cursor and moves onto it.
void backspace_character(platform::Screen& screen, EditorState& state,
                         ConfigRecord& record);
// Closes the text up over the character under the cursor.
void delete_character(EditorState& state, ConfigRecord& record);
// Opens a blank under the cursor, moving the rest right, when the last
// character is a blank: the field keeps its width and loses nothing.
void insert_blank(EditorState& state, ConfigRecord& record);
void cursor_left(platform::Screen& screen, EditorState& state,
                 ConfigRecord& record);
void cursor_right(platform::Screen& screen, EditorState& state,
                  ConfigRecord& record);
// To the first character.
void cursor_home(platform::Screen& screen, EditorState& state,
                 ConfigRecord& record);
// Behind the text's last character that is not a blank, where more text
// goes on; onto the last character when the text fills the field.
void cursor_end(platform::Screen& screen, EditorState& state,
                ConfigRecord& record);
