// The key table of the editor, driven through the editor itself.
#include "editor_fixture.h"

#include "editor/editor_fields.h"
#include "editor/editor_keys.h"
#include "screen/keys.h"

namespace editor_test {
namespace {

using platform::cursor_hidden;
using platform::cursor_normal;

// Counts in std::size_t like std::string itself, so padded() can hand over its difference without
// a cast.
std::string blanks(std::size_t n)
{
        return std::string(n, ' ');
}

// Brings a text to a field's full width, 40 being that of the path fields. The text must not be
// longer than `width`: the subtraction is unsigned, so 41 characters would ask for a huge number
// of blanks and the string would throw.
std::string padded(const std::string& text, std::size_t width = 40)
{
        return text + blanks(width - text.size());
}

// One row of the key table. The keys start on a fresh sample record with field 1 selected and the
// cursor on its first character, and the rest of the row tells how things stand when the last key
// has been taken.
struct KeyCase
{
        // Also the source of the test's name, through case_name(), so two rows must differ in more
        // than blanks and punctuation.
        const char* name;
        std::vector<int> keys;
        int field; // selected when the keys have run out
        // A screen column, counted from 1. Field 1 runs from 39 to 41 and the path fields from 29
        // to 68, so two steps to the right in a path give 31. While a choice field is selected,
        // this is still the place in the last text field.
        int cursor_column;
        int cursor_row;
        // Hidden on the choice fields 2 to 4, normal on the text fields.
        int cursor_shape;
        int text_field = 0; // 0: no text checked
        // The whole field with its trailing blanks, since the comparison is exact: a 25-character
        // path needs 15 blanks behind it. The default lets a row without a text check stop after
        // the cursor shape.
        std::string text{};
};

// The untouched value of field 5: 25 characters and 15 blanks, which is why End lands on column 29
// + 25 = 54. It must stay above the table, because objects of one source file are initialised in
// the order of their definitions and the table copies it.
const std::string log_file = padded("C:\\GT\\VORNEKA\\ROTAKEY.LOG");

// The formatter cannot align rows of joined keys.
// clang-format off
const std::vector<KeyCase> key_cases = {
    {"up from the first field wraps to the last", {key_up}, 9, 29, 16,
     cursor_normal},
    {"down from the last field wraps to the first",
     join({repeat(key_down, 8), {key_right, key_down}}), 1, 39, 4,
     cursor_normal},
    {"enter on field 1 selects field 2 and hides the cursor", {key_enter}, 2,
     39, 4, cursor_hidden},
    {"enter on field 5 goes to field 6",
     join({repeat(key_down, 4), {key_enter}}), 6, 29, 10, cursor_normal},
    {"the next character after enter on field 5 starts field 6",
     join({repeat(key_down, 4), {key_enter}, keys_of("X")}), 6, 30, 10,
     cursor_normal, field_message_area_path, padded("X:\\GT\\MSGS\\")},
    {"enter on field 8 goes to field 9",
     join({repeat(key_down, 7), {key_enter}}), 9, 29, 16, cursor_normal},
    {"enter on field 9 goes to field 1",
     join({repeat(key_down, 8), {key_enter}}), 1, 39, 4, cursor_normal},
    {"a choice field keeps the cursor of the last text field",
     join({repeat(key_down, 4), {key_right, key_up}}), 4, 30, 8,
     cursor_hidden},
    {"7 over a blank and 30 gives 730", keys_of("7"), 1, 40, 4, cursor_normal,
     field_change_days, "730"},
    {"7 and the space bar twice gives 7 and two blanks", {key_of('7'),
     key_space, key_space}, 1, 41, 4, cursor_normal, field_change_days, "7  "},
    {"the last column takes every further character", keys_of("12345"), 1, 41,
     4, cursor_normal, field_change_days, "125"},
    {"field 1 drops letters, signs and non-digits from the keypad",
     {key_of('a'), key_of('Z'), 0x0D2B, key_of('-'), 0x0041, 0x0020, 0x00E1},
     1, 39, 4, cursor_normal, field_change_days, " 30"},
    {"field 1 takes a digit from the keypad", {0x0035}, 1, 40, 4,
     cursor_normal, field_change_days, "530"},
    {"45 characters fill a 40-character field, the last one last",
     join({repeat(key_down, 4), repeat(key_delete, 40),
           keys_of("abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHI")}),
     5, 68, 8, cursor_normal, field_text_log_file,
     "abcdefghijklmnopqrstuvwxyz0123456789ABCI"},
    {"plus and minus are characters in a path field",
     join({repeat(key_down, 4), {0x0D2B, key_of('-')}}), 5, 31, 8,
     cursor_normal, field_text_log_file,
     padded("+-\\GT\\VORNEKA\\ROTAKEY.LOG")},
    {"keypad codes up to FFh are stored",
     join({repeat(key_down, 4), {0x00E1, 0x0009}}), 5, 31, 8, cursor_normal,
     field_text_log_file, padded("\xE1\t\\GT\\VORNEKA\\ROTAKEY.LOG")},
    {"backspace at the first column does nothing",
     join({repeat(key_down, 4), {key_backspace}}), 5, 29, 8, cursor_normal,
     field_text_log_file, log_file},
    {"backspace in the middle blanks one character",
     join({repeat(key_down, 4), repeat(key_right, 3), {key_backspace}}), 5,
     31, 8, cursor_normal, field_text_log_file,
     padded("C: GT\\VORNEKA\\ROTAKEY.LOG")},
    {"del in the middle closes the text up",
     join({repeat(key_down, 4), repeat(key_right, 2), {key_delete}}), 5, 31,
     8, cursor_normal, field_text_log_file,
     padded("C:GT\\VORNEKA\\ROTAKEY.LOG")},
    {"del on the last character blanks it",
     join({{key_up}, repeat(key_right, 39), keys_of("Z"), {key_delete}}), 9,
     68, 16, cursor_normal, field_ansi_message_file,
     padded("C:\\GT\\VORNEKA\\ROTAKEY.CBS")},
    {"del on field 1 brings a blank in at the end", {key_delete}, 1, 39, 4,
     cursor_normal, field_change_days, "30 "},
    {"left at the first column does nothing",
     join({repeat(key_down, 4), {key_left}}), 5, 29, 8, cursor_normal},
    {"right stops at the last column of a path",
     join({repeat(key_down, 4), repeat(key_right, 45)}), 5, 68, 8,
     cursor_normal},
    {"right stops at the last column of field 1", repeat(key_right, 5), 1, 41,
     4, cursor_normal},
    {"keys with a scan code from 80h change nothing",
     join({repeat(key_down, 4), {0x8200, 0x8300, 0x8400, 0x8500, 0x8B00}}), 5,
     29, 8, cursor_normal, field_text_log_file, log_file},
    {"function keys and unnamed control keys change nothing",
     join({repeat(key_down, 4),
           {0x3C00, 0x3D00, 0x3E00, 0x4400, 0x7700, 0x7500, 0x2E03, 0x0000}}),
     5, 29, 8, cursor_normal, field_text_log_file, log_file},
    {"home goes to the first character",
     join({repeat(key_down, 4), repeat(key_right, 5), {key_home}}), 5, 29, 8,
     cursor_normal, field_text_log_file, log_file},
    {"end goes behind the text",
     join({repeat(key_down, 4), {key_end}}), 5, 54, 8, cursor_normal,
     field_text_log_file, log_file},
    {"end goes back behind the text from the blanks",
     join({repeat(key_down, 4), repeat(key_right, 35), {key_end}}), 5, 54, 8,
     cursor_normal},
    {"end keeps the blanks between the words",
     join({repeat(key_down, 4), {key_end}, keys_of(" X")}), 5, 56, 8,
     cursor_normal, field_text_log_file,
     padded("C:\\GT\\VORNEKA\\ROTAKEY.LOG X")},
    {"end on a full field stays on the last character", {key_end}, 1, 41, 4,
     cursor_normal, field_change_days, " 30"},
    {"end on a field of blanks goes to the first character",
     join({repeat(key_down, 4), repeat(key_delete, 40), repeat(key_right, 3),
           {key_end}}),
     5, 29, 8, cursor_normal, field_text_log_file, blanks(40)},
    {"end behind a digit and two blanks", {key_of('7'), key_space, key_space,
     key_end}, 1, 40, 4, cursor_normal, field_change_days, "7  "},
    {"insert opens a blank under the cursor",
     join({repeat(key_down, 4), repeat(key_right, 2), {key_insert}}), 5, 31,
     8, cursor_normal, field_text_log_file,
     padded("C: \\GT\\VORNEKA\\ROTAKEY.LOG")},
    {"insert makes room for a typed character",
     join({repeat(key_down, 4), {key_insert}, keys_of("X")}), 5, 30, 8,
     cursor_normal, field_text_log_file,
     padded("XC:\\GT\\VORNEKA\\ROTAKEY.LOG")},
    {"insert on a field without a blank at its end does nothing",
     {key_insert}, 1, 39, 4, cursor_normal, field_change_days, " 30"},
    {"insert moves the rest right over the last blank", {key_of('7'),
     key_space, key_space, key_home, key_insert}, 1, 39, 4, cursor_normal,
     field_change_days, " 7 "},
    {"tab selects the next field and hides the cursor on a choice",
     {key_tab}, 2, 39, 4, cursor_hidden},
    {"tab from the last field wraps to the first",
     {key_up, key_right, key_tab}, 1, 39, 4, cursor_normal},
    {"shift-tab from the first field wraps to the last", {key_shift_tab}, 9,
     29, 16, cursor_normal},
    {"shift-tab selects the previous field",
     join({repeat(key_down, 6), {key_shift_tab}}), 6, 29, 10, cursor_normal},
    {"pgdn selects the last field", {key_page_down}, 9, 29, 16,
     cursor_normal},
    {"pgup selects the first field from a choice",
     join({repeat(key_down, 3), {key_page_up}}), 1, 39, 4, cursor_normal},
    {"pgup on the first field goes to its first character",
     {key_right, key_right, key_page_up}, 1, 39, 4, cursor_normal},
    {"pgdn on the last field goes to its first character",
     {key_up, key_right, key_page_down}, 9, 29, 16, cursor_normal},
};
// clang-format on

void PrintTo(const KeyCase& c, std::ostream* out)
{
        *out << c.name;
}

// Joins the editor fixture with a table row. EditorTest is a ::testing::Test already, so only the
// parameter interface is added; TestWithParam would bring in a second Test base. GoogleTest builds
// a new fixture for each row, so no edit carries over to the next.
class EditorKeys : public EditorTest,
                   public ::testing::WithParamInterface<KeyCase>
{
};

// Runs one row and compares the selection, the cursor and, where the row asks for it, the text.
TEST_P(EditorKeys, LeaveTheFieldCursorAndText)
{
        const KeyCase& c = GetParam();
        // No row leaves the editor, so the run must end because the keys ran out. Another exit
        // code would mean that a key closed the editor early, and the checks below would then look
        // at a cleared screen.
        EXPECT_EQ(run_editor(c.keys), ExitCode::caller_gone);
        EXPECT_EQ(selected_field(), c.field);
        EXPECT_EQ(console.screen.cursor_column, c.cursor_column);
        EXPECT_EQ(console.screen.cursor_row, c.cursor_row);
        EXPECT_EQ(console.screen.cursor_shape, c.cursor_shape);
        // Rows about moving only leave text_field at 0, which is no field number, and skip both
        // text checks.
        if (c.text_field != 0) {
                EXPECT_EQ(text_of(c.text_field), c.text);
                // What the record holds is what the screen shows.
                const FieldSpec& spec = field_spec(c.text_field);
                // The spec counts from the editor's window and the console from the screen's
                // corner; adding 2 leads from one to the other, for columns here and for rows
                // below. Field 5, seen at column 29 of row 8, has 27 and 6 in its spec.
                const int first       = spec.value_column + 2;
                // The last column is included, hence the 1 taken off: 40 characters from column 29
                // end at 68, and the 3 of field 1 from column 39 end at 41. The cast keeps the sum
                // in int, as size() is unsigned.
                const int last = first + static_cast<int>(c.text.size()) - 1;
                EXPECT_EQ(console.row_text(spec.row + 2, first, last), c.text);
        }
}

// Makes a test name of a row's sentence, because GoogleTest takes only letters, digits and
// underscores there and wants the names unique. Other characters are dropped and the letter after
// them becomes a capital: "7 over a blank and 30 gives 730" turns into 7OverABlankAnd30Gives730.
std::string case_name(const ::testing::TestParamInfo<KeyCase>& info)
{
        std::string name;
        // True at the start of a word, and so at the very first character.
        bool upper = true;
        for (const char* at = info.param.name; *at != '\0'; ++at) {
                // The cast is needed because isalnum() and toupper() are undefined for a negative
                // char.
                if (std::isalnum(static_cast<unsigned char>(*at))) {
                        name += upper ? static_cast<char>(std::toupper(
                                            static_cast<unsigned char>(*at)))
                                      : *at;
                        upper = false;
                } else {
                        // Several separators in a row have the effect of one, and a hyphen ends a
                        // word as a blank does: "shift-tab" gives ShiftTab.
                        upper = true;
                }
        }
        return name;
}

// The tests are listed as Table/EditorKeys.LeaveTheFieldCursorAndText/ and the name of the row,
// which is the form a test filter needs.
INSTANTIATE_TEST_SUITE_P(Table, EditorKeys, ::testing::ValuesIn(key_cases),
                         case_name);

// On the choice fields the editing keys and characters have no use.
TEST_F(EditorTest, ChoiceFieldsIgnoreEditingKeys)
{
        // Up, down, Enter, Tab and the page keys are left out on purpose: they select another
        // field or open a chooser, and the field checked below would no longer be the one under
        // test.
        const std::vector<int> editing = join({
            {key_left, key_right, key_backspace, key_delete, key_space,
             key_home, key_end, key_insert},
            keys_of("7x")
        });
        // The choice fields are neighbours, numbers 2 to 4, so a plain count covers them.
        for (int field = field_com_port; field <= field_message_log_on;
             ++field) {
                SCOPED_TRACE(field);
                // run_editor() edits the fixture's record in place, so every round starts from a
                // new one.
                record = sample_record();
                // Field 1 is selected at the start, so field - 1 steps down reach the field: two
                // for field 3.
                EXPECT_EQ(
                    run_editor(join({repeat(key_down, field - 1), editing})),
                    ExitCode::caller_gone);
                EXPECT_EQ(selected_field(), field);
                // The way down passes no other text field, so the cursor position is still that of
                // field 1's first character.
                EXPECT_EQ(console.screen.cursor_column, 39);
                EXPECT_EQ(console.screen.cursor_row, 4);
                EXPECT_EQ(record.com_port, 1);
                EXPECT_EQ(record.text_log_on, 1);
                EXPECT_EQ(record.message_log_on, 1);
                // The hidden cursor still stands in field 1. Had the typed 7 gone there, the text
                // would be "730".
                EXPECT_EQ(text_of(field_change_days), " 30");
        }
}

// An edit and the bytes of the record it may touch.
struct MemberCase
{
        int field;
        std::vector<int> keys; // on the field
        std::size_t offset;    // of its member in the record
        // One byte more than the field shows: 4 for the 3 characters of field 1, 41 for the 40 of
        // a path.
        std::size_t size;
};

// Opens the chooser, moves to its other entry and stores it: COM1 becomes COM2, and a switch that
// is on goes off. Defined above the table that copies it, for the order of initialisation.
const std::vector<int> other_choice = {key_enter, key_down, key_enter};

// Each edit must differ from the sample value, or no byte would change and the test would fail.
// The 7 replaces the blank of " 30", and the x replaces the first character of a text.
const MemberCase member_cases[] = {
    {1, keys_of("7"), config_record::change_days,        4 },
    {2, other_choice, config_record::com_port,           2 },
    {3, other_choice, config_record::text_log_on,        2 },
    {4, other_choice, config_record::message_log_on,     2 },
    {5, keys_of("x"), config_record::text_log_file,      41},
    {6, keys_of("x"), config_record::message_area_path,  41},
    {7, keys_of("x"), config_record::excluded_levels,    41},
    {8, keys_of("x"), config_record::ascii_message_file, 41},
    {9, keys_of("x"), config_record::ansi_message_file,  41},
};

// An edit changes its own field's bytes of the record and no other byte.
TEST_F(EditorTest, EachFieldEditsOnlyItsMember)
{
        // The record as the editor holds it before a key: texts padded.
        EXPECT_EQ(run_editor({}), ExitCode::caller_gone);
        // Taken after a run without keys and not from sample_record() itself. The editor pads the
        // texts when it opens, and against an unpadded record those blanks would show up as
        // changes outside the edited field.
        const ConfigBytes before = encode_config(record);
        for (const MemberCase& c : member_cases) {
                SCOPED_TRACE(c.field);
                record = sample_record();
                EXPECT_EQ(
                    run_editor(join({repeat(key_down, c.field - 1), c.keys})),
                    ExitCode::caller_gone);
                const ConfigBytes after = encode_config(record);
                // One differing byte is enough. COM1 to COM2 changes just one of the port's two
                // bytes, so asking for a change in every byte would be wrong.
                bool changed            = false;
                for (std::size_t i = 0; i < config_record::size; ++i) {
                        // The range is half open: with an offset of n and a size of 4, bytes n to
                        // n + 3 belong to the field.
                        if (i >= c.offset && i < c.offset + c.size)
                                changed = changed || after[i] != before[i];
                        else
                                EXPECT_EQ(after[i], before[i]) << "byte " << i;
                }
                // Without this an edit that never reached the record would pass, as the loop
                // objects only to changes elsewhere.
                EXPECT_TRUE(changed);
        }
}

} // namespace
} // namespace editor_test
