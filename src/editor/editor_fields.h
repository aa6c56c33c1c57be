// The nine fields of the configuration editor, in screen order.
#pragma once

#include "services/config_record.h"

#include <optional>

enum EditorField {
        FIELD_CHANGE_DAYS        = 1,
        FIELD_COM_PORT           = 2,
        FIELD_TEXT_LOG_ON        = 3,
        FIELD_MESSAGE_LOG_ON     = 4,
        FIELD_TEXT_LOG_FILE      = 5,
        FIELD_MESSAGE_AREA_PATH  = 6,
        FIELD_EXCLUDED_LEVELS    = 7,
        FIELD_ASCII_MESSAGE_FILE = 8,
        FIELD_ANSI_MESSAGE_FILE  = 9,
};
constexpr int FIELD_COUNT = 9;

// A field's place in the editor's main window, as win_print takes it.
struct FieldLayout
{
        const char* label;
        int label_column;
        int row; // label, brackets and value share it
        int value_column;
        const char* brackets;
        int bracket_column;
};

// Field numbers 1 to 9 only.
const FieldLayout& field_layout(int field);

// A text field's characters in the record and where they lie on the screen.
struct TextFieldView
{
        char* text; // exactly `width` characters while the editor runs
        int width;
        int first_column; // screen column of the first character
        int row;          // screen row
};

// Nothing for a choice field (2, 3, 4) or a number outside 1 to 9.
std::optional<TextFieldView> text_field_view(ConfigRecord& record, int field);
