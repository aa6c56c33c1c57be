/*
 * Builds the input for the editor tests and reads the results back. key_of and its helpers turn
 * text into key codes, run_editor feeds them to config_editor through a console that is both
 * screen and keyboard, and the last three methods look at the screen, the record and the control
 * file.
 */
#include "editor_fixture.h"

#include "editor/config_editor.h"
#include "editor/editor_fields.h"
#include "run/run_state.h"
#include "screen/keys.h"

#include <cctype>
#include <cstring>

namespace editor_test {

using platform::set_field_text;

ConfigRecord sample_record()
{
        ConfigRecord r;
        r.format_id = CONFIG_FORMAT_ID;
        set_field_text(r.change_days, " 30");
        r.com_port    = 1;
        r.text_log_on = 1;
        set_field_text(r.text_log_file, "C:\\GT\\VORNEKA\\ROTAKEY.LOG");
        set_field_text(r.message_area_path, "C:\\GT\\MSGS\\");
        r.message_log_on = 1;
        set_field_text(r.excluded_levels, "0");
        set_field_text(r.ascii_message_file, "C:\\GT\\VORNEKA\\ROTAKEY.BBS");
        set_field_text(r.ansi_message_file, "C:\\GT\\VORNEKA\\ROTAKEY.CBS");
        return r;
}

// A code is the scan code shifted up by 8 with the character below it: 'a' is 0x1E61 and 'A'
// 0x1E41, as the lower-case letter finds the key. Characters outside the table, such as '!', come
// back without a scan code.
int key_of(char c)
{
        // Scan codes of the US keyboard for the characters the tests type.
        static constexpr const char* rows[] = {"1234567890-=", "qwertyuiop[]",
                                               "asdfghjkl;'`", "\\zxcvbnm,./"};
        static constexpr int first_scan[]   = {0x02, 0x10, 0x1E, 0x2B};
        const char lower =
            static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // strchr also finds the closing zero of a row, so '\0' has to be kept out.
        for (int row = 0; row < 4; ++row)
                if (const char* at = std::strchr(rows[row], lower);
                    at != nullptr && lower != '\0')
                        return (first_scan[row] +
                                static_cast<int>(at - rows[row]))
                                   << 8 |
                               static_cast<unsigned char>(c);
        if (c == ' ')
                return 0x3920;
        return static_cast<unsigned char>(c);
}

std::vector<int> keys_of(const std::string& text)
{
        std::vector<int> keys;
        for (char c : text)
                keys.push_back(key_of(c));
        return keys;
}

std::vector<int> repeat(int key, int times)
{
        return std::vector<int>(static_cast<std::size_t>(times), key);
}

std::vector<int> join(std::initializer_list<std::vector<int>> parts)
{
        std::vector<int> all;
        for (const auto& part : parts)
                all.insert(all.end(), part.begin(), part.end());
        return all;
}

int EditorConsole::read_key()
{
        // With no typed key left, this keeps the screen's state as it was after the last one was
        // handled.
        if (keys.empty())
                kept_at_end = FakeScreen::screen.kept_in_view;
        return FakeConsole::read_key();
}

ExitCode EditorTest::run_editor(const std::vector<int>& keys)
{
        // assign() drops keys left over from an earlier run.
        console.keys.assign(keys.begin(), keys.end());
        tree.state.console = &console.told;
        return config_editor(record, tree.state, console, console,
                             LocalKeys{console});
}

int EditorTest::selected_field() const
{
        // Looks at one cell of the field's value, two columns and two rows on from its spec. The
        // first field in the selected colour wins; 0 means none has it.
        for (int field = 1; field <= field_count; ++field) {
                const FieldSpec& spec = field_spec(field);
                const auto& cell =
                    console.screen.at(spec.value_column + 2, spec.row + 2);
                if (cell.attr == selected_attr)
                        return field;
        }
        return 0;
}

std::string EditorTest::text_of(int field) const
{
        // The view is made from this copy, so its text becomes a string before the copy goes. A
        // field without a text view gives "".
        ConfigRecord copy = record;
        const auto view   = text_field_view(copy, field);
        return view ? std::string(view->text) : std::string();
}

std::string EditorTest::control_file() const
{
        // A missing file and an empty one both give "".
        return tree.exists("VORNEKA/ROTAKEY.CTL")
                   ? tree.read("VORNEKA/ROTAKEY.CTL")
                   : std::string();
}

} // namespace editor_test
