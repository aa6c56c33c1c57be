/*
 * Edits the text fields directly in the record's characters. EditorState holds the place in the
 * text twice, as an index and as a screen column, and the steps move both together.
 * pad_text_fields has to run first, because the other steps treat each position up to the width as
 * a character and look for no terminator. The steps change the record and the cursor but do not
 * draw the text, so showing the field again is left to the caller.
 */
#include "editor/field_editing.h"

#include "editor/editor_fields.h"
#include "platform/console/console.h"
#include "screen/keys.h"

#include <algorithm>

namespace {

void set_cursor(platform::Screen& screen, const EditorState& state)
{
        screen.move_cursor(state.cursor_column, state.cursor_row);
}

// Checks no limits: each caller makes sure that the new position stays between 0 and the width
// minus 1, since that position later indexes the record's text.
void move_by(platform::Screen& screen, EditorState& state, int columns)
{
        state.edit_position += columns;
        state.cursor_column += columns;
        set_cursor(screen, state);
}

void move_to(platform::Screen& screen, EditorState& state, int edit_position)
{
        move_by(screen, state, edit_position - state.edit_position);
}

bool is_digit(int code)
{
        return code >= '0' && code <= '9';
}

} // namespace

void pad_text_fields(ConfigRecord& record)
{
        for (int field = 1; field <= field_count; ++field) {
                const auto view = text_field_view(record, field);
                if (!view)
                        continue;
                int length = 0;
                while (length < view->width && view->text[length] != '\0')
                        ++length;
                for (int i = length; i < view->width; ++i)
                        view->text[i] = ' ';
                // The member has one character more than the width (4 for 3, 41 for 40), so this
                // is its last element.
                view->text[view->width] = '\0';
        }
}

std::optional<char> character_to_store(int field, int key)
{
        // The low byte of a BIOS key code is the character, the high byte the scan code: 0x1E61
        // gives 0x61, an 'a'.
        const int code = key & 0xFF;
        if (field_spec(field).kind == FieldKind::digits && !is_digit(code) &&
            key != key_space)
                return std::nullopt;
        if (key == key_space)
                return ' ';
        if (code >= 0x20 && code <= 0x7E)
                return static_cast<char>(code);
        // A character typed with Alt and the numeric keypad has no scan
        // code. A zero would end the text in the middle of the field, so it
        // is no character to store.
        if (key > 0 && key <= 0xFF)
                return static_cast<char>(code);
        // Keys such as key_home (0x4700, low byte 0) and key_tab (0x0F09, low byte 9) end here and
        // store nothing.
        return std::nullopt;
}

void type_character(platform::Screen& screen, EditorState& state,
                    ConfigRecord& record, int key)
{
        const auto view = text_field_view(record, state.field);
        if (!view)
                return;
        const std::optional<char> c = character_to_store(state.field, key);
        if (!c)
                return;
        view->text[state.edit_position] = *c;
        if (state.edit_position < view->width - 1)
                move_by(screen, state, 1);
        else
                set_cursor(screen, state);
}

void backspace_character(platform::Screen& screen, EditorState& state,
                         ConfigRecord& record)
{
        const auto view = text_field_view(record, state.field);
        if (!view || state.edit_position == 0)
                return;
        // Moving first makes the position that of the character to blank. The rest is not closed
        // up: "ABC" with the cursor on C becomes "A C".
        move_by(screen, state, -1);
        view->text[state.edit_position] = ' ';
}

void delete_character(EditorState& state, ConfigRecord& record)
{
        const auto view = text_field_view(record, state.field);
        if (!view)
                return;
        for (int i = state.edit_position; i < view->width - 1; ++i)
                view->text[i] = view->text[i + 1];
        view->text[view->width - 1] = ' ';
}

void cursor_left(platform::Screen& screen, EditorState& state,
                 ConfigRecord& record)
{
        const auto view = text_field_view(record, state.field);
        // Comparing columns stands in for comparing positions only while cursor_column equals
        // first_column plus edit_position; code that sets one must set the other.
        if (view && state.cursor_column > view->first_column)
                move_by(screen, state, -1);
}

void cursor_right(platform::Screen& screen, EditorState& state,
                  ConfigRecord& record)
{
        const auto view = text_field_view(record, state.field);
        if (view && state.cursor_column < view->first_column + view->width - 1)
                move_by(screen, state, 1);
}

void insert_blank(EditorState& state, ConfigRecord& record)
{
        const auto view = text_field_view(record, state.field);
        if (!view || view->text[view->width - 1] != ' ')
                return;
        // Runs from the right so that each character is copied before it is overwritten: "AB  " at
        // position 0 becomes " AB ".
        for (int i = view->width - 1; i > state.edit_position; --i)
                view->text[i] = view->text[i - 1];
        view->text[state.edit_position] = ' ';
}

void cursor_home(platform::Screen& screen, EditorState& state,
                 ConfigRecord& record)
{
        if (text_field_view(record, state.field))
                move_to(screen, state, 0);
}

void cursor_end(platform::Screen& screen, EditorState& state,
                ConfigRecord& record)
{
        const auto view = text_field_view(record, state.field);
        if (!view)
                return;
        int end = view->width;
        while (end > 0 && view->text[end - 1] == ' ')
                --end;
        // A full 40-character text gives 40, which is brought back to 39; an all-blank field gives
        // 0.
        move_to(screen, state, std::min(end, view->width - 1));
}
