#include "editor/choosers.h"

#include "editor/editor_colours.h"
#include "editor/editor_fields.h"
#include "screen/keys.h"
#include "screen/window.h"
#include "services/sysop_key.h"

#include <cstdint>
#include <optional>

namespace {

struct ChooserItem
{
        const char* text;
        int value;
};

// A popup of two items, one on window row 1 and one on row 2.
struct Chooser
{
        int left, top, right, bottom;
        ChooserItem items[2];
};

constexpr Chooser com_ports{
    59, 3, 66, 6, {{" COM1 ", 1}, {" COM2 ", 2}}
};
constexpr Chooser text_log_switch{
    20, 5, 26, 8, {{"  ON ", 1}, {" OFF ", 0}}
};
constexpr Chooser message_log_switch{
    67, 5, 73, 8, {{"  ON ", 1}, {" OFF ", 0}}
};

// A choice that is neither item's value (a port number of the record's
// own) shows no item at all.
void draw_items(TextWindow& popup, const Chooser& chooser, int choice)
{
        const ChooserItem& first  = chooser.items[0];
        const ChooserItem& second = chooser.items[1];
        if (choice != first.value && choice != second.value)
                return;
        int row = 1;
        for (const ChooserItem& item : chooser.items) {
                if (item.value == choice)
                        win_print(popup, ALIGN_CENTRE, row,
                                  colour::light_grey_background, colour::blue,
                                  item.text);
                else
                        win_print(popup, ALIGN_CENTRE, row, colour::red,
                                  colour::yellow, item.text);
                ++row;
        }
}

// The choice confirmed with Enter, or nothing after Esc. Up and Down go to
// the first item from anything but it, so an unknown value leads to it.
std::optional<int> run_chooser(const Chooser& chooser, int choice)
{
        TextWindow popup;
        win_create(popup, chooser.left, chooser.top, chooser.right,
                   chooser.bottom, colour::red, colour::white, FRAME_SINGLE,
                   SHADOW_NONE);
        win_show(popup);
        std::optional<int> confirmed;
        for (bool open = true; open;) {
                draw_items(popup, chooser, choice);
                switch (wait_for_key()) {
                case KEY_ENTER:
                        confirmed = choice;
                        open      = false;
                        break;
                case KEY_UP:
                case KEY_DOWN:
                        choice = choice == chooser.items[0].value
                                     ? chooser.items[1].value
                                     : chooser.items[0].value;
                        break;
                case KEY_ESC:
                        open = false;
                        break;
                default:
                        break;
                }
        }
        win_destroy(popup);
        return confirmed;
}

void choose_into(std::int16_t& value, const Chooser& chooser)
{
        if (const auto choice = run_chooser(chooser, value))
                value = static_cast<std::int16_t>(*choice);
}

} // namespace

void com_chooser(ConfigRecord& record)
{
        choose_into(record.com_port, com_ports);
}

void switch_chooser(ConfigRecord& record, int field)
{
        if (field == FIELD_TEXT_LOG_ON)
                choose_into(record.text_log_on, text_log_switch);
        else if (field == FIELD_MESSAGE_LOG_ON)
                choose_into(record.message_log_on, message_log_switch);
}
