/*
 * Lets the sysop pick one of two values for a choice field in a small popup window. field_chooser
 * finds the field's number in the record and picks the item pair, and run_chooser draws, waits for
 * keys and returns the outcome. The record is written only after Enter, since run_chooser works on
 * its own copy of the value.
 */
#include "editor/choosers.h"

#include "editor/editor_colours.h"
#include "editor/editor_fields.h"
#include "editor/editor_view.h"
#include "screen/keys.h"
#include "screen/window.h"

#include <cstdint>
#include <optional>

namespace {

// `text` is what the popup shows and `value` is the number that goes into the record when the item
// is confirmed.
struct ChooserItem
{
        const char* text;
        int value;
};

// The two items of a chooser, one on window row 1 and one on row 2.
using ChooserItems = ChooserItem[2];

constexpr ChooserItems port_items = {
    {" COM1 ", 1},
    {" COM2 ", 2}
};
constexpr ChooserItems switch_items = {
    {"  ON ", 1},
    {" OFF ", 0}
};

// A choice that is neither item's value (a port number of the record's
// own) shows no item at all.
void draw_items(TextWindow& popup, const ChooserItems& items, int choice)
{
        const ChooserItem& first  = items[0];
        const ChooserItem& second = items[1];
        // With neither item marked as current, the popup stays empty until Up or Down picks one.
        if (choice != first.value && choice != second.value)
                return;
        int row = 1;
        for (const ChooserItem& item : items) {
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
Waited<std::optional<int>> run_chooser(platform::Screen& screen,
                                       const PopupFrame& frame,
                                       const ChooserItems& items, int choice,
                                       const LocalKeys& keys)
{
        TextWindow popup;
        win_create(popup, screen, frame.left, frame.top, frame.right,
                   frame.bottom, colour::red, colour::white, FRAME_SINGLE,
                   SHADOW_NONE);
        win_show(popup);
        keep_window_in_view(popup);
        std::optional<int> confirmed;
        // The items are drawn again on each pass, so a changed choice moves the highlight before
        // the next key is awaited.
        for (bool open = true; open;) {
                draw_items(popup, items, choice);
                const Waited<int> key = wait_for_key(keys);
                // This way out skips win_destroy and leaves the popup up; the editor puts the
                // screen back only when the sysop ends it with Esc.
                if (const auto* ended = std::get_if<KeyWaitEnded>(&key))
                        return *ended;
                switch (std::get<int>(key)) {
                case key_enter:
                        // Enter confirms even a value that matches no item, which then goes back
                        // into the record unchanged.
                        confirmed = choice;
                        open      = false;
                        break;
                case key_up:
                case key_down:
                        // With two items Up and Down do the same. A port of 3 goes to 1 on the
                        // first press, then to 2, then back to 1.
                        choice = choice == items[0].value ? items[1].value
                                                          : items[0].value;
                        break;
                case key_esc:
                        // `confirmed` stays empty, which tells field_chooser to leave the record
                        // alone.
                        open = false;
                        break;
                default:
                        break;
                }
        }
        win_destroy(popup);
        return confirmed;
}

} // namespace

std::optional<KeyWaitEnded> field_chooser(platform::Screen& screen,
                                          ConfigRecord& record, int field,
                                          const LocalKeys& keys)
{
        const FieldSpec& spec = field_spec(field);
        // A reference into the record, so the assignment further down changes the record itself.
        std::int16_t& value   = field_number(record, spec);
        // Any kind other than port gets the ON and OFF items, so this must be called for choice
        // fields only.
        const ChooserItems& items =
            spec.kind == FieldKind::port ? port_items : switch_items;
        const auto chosen =
            run_chooser(screen, spec.chooser, items, value, keys);
        if (const auto* ended = std::get_if<KeyWaitEnded>(&chosen))
                return *ended;
        // The cast loses nothing: the choice is 0, 1, 2 or the number that came out of this same
        // field.
        if (const auto choice = std::get<std::optional<int>>(chosen))
                value = static_cast<std::int16_t>(*choice);
        return std::nullopt;
}
