#include "editor/editor_fields.h"

namespace {

constexpr const char* long_brackets =
    "[                                        ]";

constexpr FieldLayout layouts[FIELD_COUNT] = {
    {"Password Change Frequency (Days)", 2,  2,  37, "[   ]",       36},
    {"COM Port",                         48, 2,  59, "[    ]",      58},
    {"Text Log ON/OFF",                  2,  4,  20, "[   ]",       19},
    {"Sysop Message Log ON/OFF",         40, 4,  67, "[   ]",       66},
    {"File For Text Logging",            2,  6,  27, long_brackets, 26},
    {"Path For Message Log",             2,  8,  27, long_brackets, 26},
    {"Exclude Access Levels",            2,  10, 27, long_brackets, 26},
    {"Message ASCII File",               2,  12, 27, long_brackets, 26},
    {"Message ANSI  File",               2,  14, 27, long_brackets, 26},
};

// The main window's frame has its left column on screen column 1 and its
// top row on screen row 2: window column c is screen column c + 2, window
// row r screen row r + 2.
constexpr int main_window_left = 1;
constexpr int main_window_top  = 2;

} // namespace

const FieldLayout& field_layout(int field)
{
        return layouts[field - 1];
}

std::optional<TextFieldView> text_field_view(ConfigRecord& record, int field)
{
        char* text = nullptr;
        int width  = 40;
        switch (field) {
        case FIELD_CHANGE_DAYS:
                text  = record.change_days.data();
                width = 3;
                break;
        case FIELD_TEXT_LOG_FILE:
                text = record.text_log_file.data();
                break;
        case FIELD_MESSAGE_AREA_PATH:
                text = record.message_area_path.data();
                break;
        case FIELD_EXCLUDED_LEVELS:
                text = record.excluded_levels.data();
                break;
        case FIELD_ASCII_MESSAGE_FILE:
                text = record.ascii_message_file.data();
                break;
        case FIELD_ANSI_MESSAGE_FILE:
                text = record.ansi_message_file.data();
                break;
        default:
                return std::nullopt;
        }
        const FieldLayout& layout = field_layout(field);
        return TextFieldView{text, width,
                             main_window_left + 1 + layout.value_column,
                             main_window_top + layout.row};
}
