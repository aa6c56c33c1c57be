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

// Another port number is kept as it is and shows no name.
const char* port_name(std::int16_t port)
{
        return port == 1 ? "COM1" : port == 2 ? "COM2" : nullptr;
}

const char* switch_word(std::int16_t value)
{
        return value != 0 ? " ON" : "OFF";
}

// Texts go through the colour-coded line, as they always have: a "//" and a
// colour letter in a path is shown as a colour change. Exactly `width`
// characters, a shorter text padded on the left for digits and on the right
// for any other text.
void show_one(TextWindow& w, const ConfigRecord& r, Colours c, int field)
{
        const FieldSpec& spec = field_spec(field);
        const int column      = spec.value_column;
        const int row         = spec.row;
        const int back        = c.background;
        const int fore        = c.foreground;
        const char* word      = nullptr;
        switch (spec.kind) {
        case FieldKind::digits:
        case FieldKind::text:
                win_printf(w, column, row, back, fore, "%*.*s",
                           spec.kind == FieldKind::digits ? spec.width
                                                          : -spec.width,
                           spec.width, field_chars(r, spec));
                return;
        case FieldKind::port:
                word = port_name(field_number(r, spec));
                break;
        case FieldKind::on_off:
                word = switch_word(field_number(r, spec));
                break;
        }
        if (word != nullptr)
                win_print(w, column, row, back, fore, word);
}

} // namespace

void show_field(TextWindow& window, const ConfigRecord& record, int selected,
                int field)
{
        const Colours colours =
            selected == 1 ? selected_colours : normal_colours;
        if (field == 0) {
                for (int each = 1; each <= field_count; ++each)
                        show_one(window, record, colours, each);
                return;
        }
        if (is_field_number(field))
                show_one(window, record, colours, field);
}
