#include "editor/field_display.h"

#include "editor/editor_colours.h"
#include "editor/editor_fields.h"

namespace {

struct Colours
{
        int background;
        int foreground;
};

constexpr Colours normal_colours{colour::blue, colour::yellow};
constexpr Colours selected_colours{colour::light_grey_background,
                                   colour::black};

const char* switch_word(std::int16_t value)
{
        return value != 0 ? " ON" : "OFF";
}

// Texts go through the colour-coded line, as they always have: a "//" and a
// colour letter in a path is shown as a colour change.
void show_one(TextWindow& w, const ConfigRecord& r, Colours c, int field)
{
        const FieldLayout& layout = field_layout(field);
        const int column          = layout.value_column;
        const int row             = layout.row;
        const int back            = c.background;
        const int fore            = c.foreground;
        switch (field) {
        case FIELD_CHANGE_DAYS:
                win_printf(w, column, row, back, fore, "%3.3s",
                           r.change_days.data());
                break;
        case FIELD_COM_PORT:
                // Another port number is kept as it is and shows no name.
                if (r.com_port == 1)
                        win_print(w, column, row, back, fore, "COM1");
                else if (r.com_port == 2)
                        win_print(w, column, row, back, fore, "COM2");
                break;
        case FIELD_TEXT_LOG_ON:
                win_print(w, column, row, back, fore,
                          switch_word(r.text_log_on));
                break;
        case FIELD_MESSAGE_LOG_ON:
                win_print(w, column, row, back, fore,
                          switch_word(r.message_log_on));
                break;
        case FIELD_TEXT_LOG_FILE:
                win_printf(w, column, row, back, fore, "%-40.40s",
                           r.text_log_file.data());
                break;
        case FIELD_MESSAGE_AREA_PATH:
                win_printf(w, column, row, back, fore, "%-40.40s",
                           r.message_area_path.data());
                break;
        case FIELD_EXCLUDED_LEVELS:
                win_printf(w, column, row, back, fore, "%-40.40s",
                           r.excluded_levels.data());
                break;
        case FIELD_ASCII_MESSAGE_FILE:
                win_printf(w, column, row, back, fore, "%-40.40s",
                           r.ascii_message_file.data());
                break;
        case FIELD_ANSI_MESSAGE_FILE:
                win_printf(w, column, row, back, fore, "%-40.40s",
                           r.ansi_message_file.data());
                break;
        default:
                break;
        }
}

} // namespace

void show_field(TextWindow& window, const ConfigRecord& record, int selected,
                int field)
{
        const Colours colours =
            selected == 1 ? selected_colours : normal_colours;
        if (field == 0) {
                for (int each = 1; each <= FIELD_COUNT; ++each)
                        show_one(window, record, colours, each);
                return;
        }
        show_one(window, record, colours, field);
}
