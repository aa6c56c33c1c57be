// The editor's screen, its popups and its ways out.
#include "editor_fixture.h"

#include "editor/config_editor.h"
#include "editor/editor_fields.h"
#include "fakes/fake_file_io.h"
#include "platform/dos/record_bytes.h"
#include "run/logs.h"
#include "run/run_state.h"
#include "screen/keys.h"

#include <cstdlib>
#include <filesystem>

namespace editor_test {
namespace {

using platform::cursor_hidden;
using platform::cursor_normal;
using platform::field_text;

// Takes the column first, as the screen does, while row_text() and row_in() take the row first.
// Both count from 1.
std::uint8_t attr_at(const fakes::FakeConsole& c, int column, int row)
{
        return c.screen.at(column, row).attr;
}

// Every cell of the row in `attr` over the columns.
bool row_in(const fakes::FakeConsole& c, int row, int from, int to, int attr)
{
        // Both ends belong to the range, so columns 60 to 65 are six cells.
        for (int column = from; column <= to; ++column)
                if (attr_at(c, column, row) != attr)
                        return false;
        // Also the answer for an empty range, with `from` above `to`.
        return true;
}

// With no keys the run ends at the first wait. That way out leaves the windows drawn, unlike an
// Esc that ends the editor and clears them, and so the tests can read the screen after the run.
TEST_F(EditorTest, BuildsTheScreen)
{
        EXPECT_EQ(run_editor({}), ExitCode::caller_gone);

        EXPECT_EQ(console.row_text(22, 35, 46), "Rotakey 1.00");
        // An attribute has the background in its high digit and the text colour in the low one:
        // 4Eh is yellow on red.
        EXPECT_TRUE(row_in(console, 22, 35, 46, 0x4E));
        // Corners of the two double-line frames: the title box starts at column 25 of row 21, and
        // the main window reaches from column 1 of row 2 to column 77 of row 18.
        EXPECT_EQ(console.screen.at(25, 21).ch, 0xC9);
        EXPECT_EQ(console.screen.at(1, 2).ch, 0xC9);
        EXPECT_EQ(console.screen.at(77, 18).ch, 0xBC);

        // A stretch of one row in a single colour. A bracket and the value beside it differ in
        // colour and therefore have rows of their own in the table.
        struct Expected
        {
                int row;
                int column;
                std::string text;
                // Checked on every cell of the text, blanks included. Field 1 is selected at the
                // start, so its value has 70h where the other values have 1Eh.
                int attr;
        };
        // clang-format off
        const Expected parts[] = {
            {4, 4, "Password Change Frequency (Days)", 0x1F},
            {4, 38, "[", 0x1B},
            {4, 39, " 30", 0x70},
            {4, 42, "]", 0x1B},
            {4, 50, "COM Port", 0x1F},
            {4, 60, "[", 0x1B},
            {4, 61, "COM1", 0x1E},
            {4, 65, "]", 0x1B},
            {6, 4, "Text Log ON/OFF", 0x1F},
            {6, 21, "[", 0x1B},
            {6, 22, " ON", 0x1E},
            {6, 42, "Sysop Message Log ON/OFF", 0x1F},
            {6, 69, " ON", 0x1E},
            {6, 72, "]", 0x1B},
            {8, 4, "File For Text Logging", 0x1F},
            {8, 28, "[", 0x1B},
            {8, 29, "C:\\GT\\VORNEKA\\ROTAKEY.LOG" + std::string(15, ' '), 0x1E},
            {8, 69, "]", 0x1B},
            {10, 4, "Path For Message Log", 0x1F},
            {12, 4, "Exclude Access Levels", 0x1F},
            {12, 29, "0   ", 0x1E},
            {14, 4, "Message ASCII File", 0x1F},
            {16, 4, "Message ANSI  File", 0x1F},
            {16, 29, "C:\\GT\\VORNEKA\\ROTAKEY.CBS", 0x1E},
            // The key line on the bottom frame row: key names light cyan,
            // descriptions white, the closing bracket too.
            {18, 10, "[ ESC ", 0x1B},
            {18, 16, "EXIT  ", 0x1F},
            {18, 22, "ENTER ", 0x1B},
            {18, 28, "Toggle ON/OFF  ", 0x1F},
            {18, 43, "F1 ", 0x1B},
            {18, 46, "HELP  ", 0x1F},
            {18, 52, "ALT D ", 0x1B},
            {18, 58, "Dos Shell ]", 0x1F},
        };
        // clang-format on
        for (const Expected& part : parts) {
                SCOPED_TRACE(part.text);
                // The last column is included: " 30" from column 39 ends at 39 + 3 - 1 = 41.
                const int last =
                    part.column + static_cast<int>(part.text.size()) - 1;
                EXPECT_EQ(console.row_text(part.row, part.column, last),
                          part.text);
                EXPECT_TRUE(
                    row_in(console, part.row, part.column, last, part.attr));
        }
        // The editor starts in field 1, on the first character and with the cursor visible.
        EXPECT_EQ(console.screen.cursor_column, 39);
        EXPECT_EQ(console.screen.cursor_row, 4);
        EXPECT_EQ(console.screen.cursor_shape, cursor_normal);
}

// The select bar fills the brackets of each field, and only them.
TEST_F(EditorTest, SelectBarFillsTheBracketsOfEachField)
{
        // Where a value stands between its brackets, which are the cells just before `column` and
        // just behind the last cell.
        struct Value
        {
                int column;
                int row;
                int cells;
        };
        // In the order of the field numbers, as the loop looks a row up with field - 1. There must
        // be a row for each field up to field_count.
        const Value values[] = {
            {39, 4,  3 },
            {61, 4,  4 },
            {22, 6,  3 },
            {69, 6,  3 },
            {29, 8,  40},
            {29, 10, 40},
            {29, 12, 40},
            {29, 14, 40},
            {29, 16, 40},
        };
        for (int field = 1; field <= field_count; ++field) {
                SCOPED_TRACE(field);
                const Value& v = values[field - 1];
                // For field 2 this is 61 + 4 - 1 = 64, which puts the closing bracket at column
                // 65.
                const int last = v.column + v.cells - 1;
                // The record needs no reset between the rounds, since moving down changes no
                // value.
                EXPECT_EQ(run_editor(repeat(key_down, field - 1)),
                          ExitCode::caller_gone);
                EXPECT_EQ(console.row_text(v.row, v.column - 1, v.column - 1),
                          "[");
                EXPECT_EQ(console.row_text(v.row, last + 1, last + 1), "]");
                // The bar covers the full width of the field, also the blanks behind a short text.
                EXPECT_TRUE(
                    row_in(console, v.row, v.column, last, selected_attr));
                // The brackets keep their own colour, which shows that the bar does not spill over
                // on either side.
                EXPECT_EQ(attr_at(console, v.column - 1, v.row), 0x1B);
                EXPECT_EQ(attr_at(console, last + 1, v.row), 0x1B);
        }
}

TEST_F(EditorTest, BringsTextFieldsToTheirWidth)
{
        // Fills the whole member and leaves no room for a closing zero byte. The field is 3
        // characters wide, so the 4 has to go.
        record.change_days = {'1', '2', '3', '4'};
        // The same for a path: 41 letters in the member, of which 40 stay.
        record.text_log_file.fill('A');
        // The opposite case, a text too short, which gets 38 blanks.
        platform::set_field_text(record.excluded_levels, "05");
        EXPECT_EQ(run_editor({}), ExitCode::caller_gone);
        EXPECT_EQ(field_text(record.change_days), "123");
        EXPECT_EQ(field_text(record.text_log_file), std::string(40, 'A'));
        EXPECT_EQ(field_text(record.excluded_levels),
                  "05" + std::string(38, ' '));
        // A field the test has not set: the sample's 11 characters of "C:\GT\MSGS\" are padded to
        // 40 as well.
        EXPECT_EQ(field_text(record.message_area_path).size(), 40u);
}

// A walk through one chooser, with the three choice values that must stand in the record
// afterwards. The two that were not opened are checked for staying as they were.
struct ChooserCase
{
        const char* name;
        // Set before the run. The chooser offers COM1 and COM2, so 3 stands for a port it has no
        // entry for: Enter at once keeps the 3, while the first step up or down lands on COM1.
        int com_port; // before
        // From field 1, so one step down reaches the COM port, two the text log and three the
        // message log. With two entries the bar wraps, so up twice ends where it began.
        std::vector<int> keys;
        int expected_com_port;
        int expected_text_log;
        int expected_message_log;
};

// One row a case: its name, the COM port before, the keys, then the COM
// port, the text log and the message log after.
// clang-format off
const ChooserCase chooser_cases[] = {
    {"COM1 down enter", 1,
     {key_down, key_enter, key_down, key_enter},
     2, 1, 1},
    {"COM1 down esc", 1,
     {key_down, key_enter, key_down, key_esc},
     1, 1, 1},
    {"COM1 up up enter", 1,
     {key_down, key_enter, key_up, key_up, key_enter},
     1, 1, 1},
    {"other keys do nothing", 1,
     {key_down, key_enter, key_left, 0x1559, key_f1, key_enter},
     1, 1, 1},
    {"COM3 enter keeps it", 3,
     {key_down, key_enter, key_enter},
     3, 1, 1},
    {"COM3 up gives COM1", 3,
     {key_down, key_enter, key_up, key_enter},
     1, 1, 1},
    {"COM3 down gives COM1", 3,
     {key_down, key_enter, key_down, key_enter},
     1, 1, 1},
    {"COM3 esc keeps it", 3,
     {key_down, key_enter, key_down, key_esc},
     3, 1, 1},
    {"text log off", 1,
     {key_down, key_down, key_enter, key_down, key_enter},
     1, 0, 1},
    {"text log esc", 1,
     {key_down, key_down, key_enter, key_down, key_esc},
     1, 1, 1},
    {"text log off and on", 1,
     {key_down, key_down, key_enter, key_down, key_up, key_enter},
     1, 1, 1},
    {"message log off", 1,
     {key_down, key_down, key_down, key_enter, key_up, key_enter},
     1, 1, 0},
    {"message log esc", 1,
     {key_down, key_down, key_down, key_enter, key_up, key_esc},
     1, 1, 1},
};
// clang-format on

TEST_F(EditorTest, ChoosersStoreOnEnterAndLeaveOnEsc)
{
        for (const ChooserCase& c : chooser_cases) {
                SCOPED_TRACE(c.name);
                record          = sample_record();
                // The member is a 16-bit integer, the table holds plain ints.
                record.com_port = static_cast<std::int16_t>(c.com_port);
                // Esc in these rows closes the chooser and not the editor, so the run ends for
                // want of keys in every one.
                EXPECT_EQ(run_editor(c.keys), ExitCode::caller_gone);
                EXPECT_EQ(record.com_port, c.expected_com_port);
                EXPECT_EQ(record.text_log_on, c.expected_text_log);
                EXPECT_EQ(record.message_log_on, c.expected_message_log);
                // The popup is gone and the field shows its value.
                EXPECT_EQ(console.row_text(4, 60, 65),
                          c.expected_com_port == 1   ? "[COM1]"
                          : c.expected_com_port == 2 ? "[COM2]"
                                                     : "[    ]");
                // Both words fill three cells, " ON" with a leading blank, so nothing of a longer
                // word can be left over.
                EXPECT_EQ(console.row_text(6, 21, 25),
                          c.expected_text_log ? "[ ON]" : "[OFF]");
                EXPECT_EQ(console.row_text(6, 68, 72),
                          c.expected_message_log ? "[ ON]" : "[OFF]");
                // The second row of the text log's chooser, which hung over the gap between two
                // rows of fields. If the screen beneath were not put back, its frame or "OFF"
                // would still be here.
                EXPECT_EQ(console.row_text(7, 20, 26), "       ");
        }
}

// The last key moves the bar without storing, so the chooser is still open when the keys run out.
TEST_F(EditorTest, ComChooserHighlightsTheCurrentPort)
{
        EXPECT_EQ(run_editor({key_down, key_enter, key_down}),
                  ExitCode::caller_gone);
        // Corners of a single-line frame: rows 4 and 5 hold the entries, and the inner columns 60
        // to 65 cover the field together with its brackets.
        EXPECT_EQ(console.screen.at(59, 3).ch, 0xDA);
        EXPECT_EQ(console.screen.at(66, 6).ch, 0xD9);
        EXPECT_EQ(console.row_text(4, 60, 65), " COM1 ");
        // The entry left behind goes back to yellow on red, and the bar of 71h has moved on to
        // COM2.
        EXPECT_TRUE(row_in(console, 4, 60, 65, 0x4E));
        EXPECT_EQ(console.row_text(5, 60, 65), " COM2 ");
        EXPECT_TRUE(row_in(console, 5, 60, 65, 0x71));
        EXPECT_EQ(console.screen.cursor_shape, cursor_hidden);
}

// The chooser opens, but no entry matches the record, so both rows stay blank and without a bar.
// The chooser table shows how the first arrow key leads from here to COM1.
TEST_F(EditorTest, ComPortThreeShowsNothing)
{
        record.com_port = 3;
        EXPECT_EQ(run_editor({key_down, key_enter}), ExitCode::caller_gone);
        EXPECT_EQ(console.row_text(4, 60, 65), "      ");
        EXPECT_EQ(console.row_text(5, 60, 65), "      ");
        // A colour of its own: neither the 4Eh of an entry nor the 71h of the bar.
        EXPECT_TRUE(row_in(console, 4, 60, 65, 0x4F));
        EXPECT_TRUE(row_in(console, 5, 60, 65, 0x4F));
}

// The message log is off beforehand, so the bar must open on the second entry with no arrow key
// pressed.
TEST_F(EditorTest, SwitchChooserOverTheMessageLog)
{
        record.message_log_on = 0;
        EXPECT_EQ(run_editor({key_down, key_down, key_down, key_enter}),
                  ExitCode::caller_gone);
        // Two columns left of the value at 69 and one row above it, just as the COM chooser sits
        // over its own field.
        EXPECT_EQ(console.screen.at(67, 5).ch, 0xDA);
        EXPECT_EQ(console.row_text(6, 68, 72), "  ON ");
        EXPECT_TRUE(row_in(console, 6, 68, 72, 0x4E));
        EXPECT_EQ(console.row_text(7, 68, 72), " OFF ");
        EXPECT_TRUE(row_in(console, 7, 68, 72, 0x71));
}

// Typing the 7 makes the change without which Esc would leave at once. The run then stops with the
// question open.
TEST_F(EditorTest, SavePromptStartsOnYes)
{
        EXPECT_EQ(run_editor(join({keys_of("7"), {key_esc}})),
                  ExitCode::caller_gone);
        EXPECT_EQ(console.screen.at(22, 7).ch, 0xDA);
        EXPECT_EQ(console.row_text(8, 29, 51), "Do You Wish To Save The");
        EXPECT_TRUE(row_in(console, 8, 29, 51, 0x3E));
        EXPECT_EQ(console.row_text(9, 31, 50), "Changes Back To Your");
        EXPECT_EQ(console.row_text(10, 31, 49), "Configuration File?");
        // The three answers on one row: N stands at column 33, Y at 39 and C at 46, which gives
        // the columns of the colour checks below.
        EXPECT_EQ(console.row_text(12, 32, 52), " No    Yes    Cancel ");
        // The first letter white, the rest yellow; Yes on blue.
        EXPECT_EQ(attr_at(console, 33, 12), 0x3F);
        EXPECT_EQ(attr_at(console, 34, 12), 0x3E);
        // The bar starts on the blank before the word, so column 38 is blue already.
        EXPECT_EQ(attr_at(console, 38, 12), 0x1F);
        EXPECT_EQ(attr_at(console, 39, 12), 0x1F);
        EXPECT_EQ(attr_at(console, 40, 12), 0x1E);
        EXPECT_EQ(attr_at(console, 46, 12), 0x3F);
        EXPECT_EQ(attr_at(console, 47, 12), 0x3E);
        EXPECT_EQ(console.screen.cursor_shape, cursor_hidden);
}

// What an answer leads to. `editing` means that the question is closed and the editor waits for
// keys again.
enum class Outcome { saved, not_saved, editing };

struct PromptCase
{
        const char* name;
        // Pressed after a 7 typed into field 1, so each row begins with the Esc that asks.
        std::vector<int> keys;
        Outcome outcome;
};

// The answers stand in the order No, Yes, Cancel, with the bar on Yes at first and wrapping at
// both ends: left twice goes over No to Cancel, right twice over Cancel to No. A letter answers
// without Enter, in either case. Its code has the scan code in the high byte and the character in
// the low one, so 1559h is Y and 1579h is y.
const PromptCase prompt_cases[] = {
    {"enter saves",             {key_esc, key_enter},            Outcome::saved    },
    {"Y saves",                 {key_esc, 0x1559},               Outcome::saved    },
    {"y saves",                 {key_esc, 0x1579},               Outcome::saved    },
    {"N ends",                  {key_esc, 0x314E},               Outcome::not_saved},
    {"n ends",                  {key_esc, 0x316E},               Outcome::not_saved},
    {"C goes on",               {key_esc, 0x2E43},               Outcome::editing  },
    {"c goes on",               {key_esc, 0x2E63},               Outcome::editing  },
    {"esc goes on",             {key_esc, key_esc},              Outcome::editing  },
    {"other keys do nothing",
     {key_esc, key_up, 0x1E61, key_f1, key_enter},
     Outcome::saved                                                                },
    {"left is no",              {key_esc, key_left, key_enter},  Outcome::not_saved},
    {"left from no is cancel",
     {key_esc, key_left, key_left, key_enter},
     Outcome::editing                                                              },
    {"right is cancel",         {key_esc, key_right, key_enter}, Outcome::editing  },
    {"right from cancel is no",
     {key_esc, key_right, key_right, key_enter},
     Outcome::not_saved                                                            },
    {"left and right again",
     {key_esc, key_left, key_right, key_enter},
     Outcome::saved                                                                },
};

TEST_F(EditorTest, SavePromptKeys)
{
        for (const PromptCase& c : prompt_cases) {
                SCOPED_TRACE(c.name);
                // Takes away what an earlier row has saved, which could otherwise pass for this
                // row's file. The rows that save thereby also need the directory to be made again.
                std::filesystem::remove_all(tree.path("VORNEKA"));
                record              = sample_record();
                const ExitCode code = run_editor(join({keys_of("7"), c.keys}));
                // Back in the editor the keys run out, so these rows end with caller_gone and must
                // have written nothing.
                if (c.outcome == Outcome::editing) {
                        EXPECT_EQ(code, ExitCode::caller_gone);
                        EXPECT_EQ(control_file(), "");
                        EXPECT_EQ(selected_field(), 1);
                        EXPECT_EQ(console.screen.cursor_shape, cursor_normal);
                        // The row of the answers belongs to field 7 again, whose "0" at column 29
                        // is followed by blanks. The range starts at 32 and so misses that digit.
                        EXPECT_EQ(console.row_text(12, 32, 56),
                                  std::string(25, ' '));
                        continue;
                }
                EXPECT_EQ(code, ExitCode::done);
                // With no earlier file, a save gives exactly one record. Where No was the answer
                // there is no content at all.
                EXPECT_EQ(control_file().size(), c.outcome == Outcome::saved
                                                     ? config_record::size
                                                     : 0u);
                // The end: both windows gone, the cleared screen left.
                for (int row = 1; row <= 25; ++row)
                        EXPECT_EQ(console.row_text(row), std::string(80, ' '))
                            << "row " << row;
                // The cursor is left in the upper left corner and visible, also after it was
                // hidden for the question.
                EXPECT_EQ(console.screen.cursor_column, 1);
                EXPECT_EQ(console.screen.cursor_row, 1);
                EXPECT_EQ(console.screen.cursor_shape, cursor_normal);
        }
}

// The 7 moves the cursor to column 40, and after Cancel the 8 must go there: "730" becomes "780".
// If the field were entered anew, the 8 would replace the 7 and give "830".
TEST_F(EditorTest, CancelGoesOnAtTheSameEditPosition)
{
        EXPECT_EQ(run_editor(join({
                      keys_of("7"), {key_esc, 0x2E63},
                       keys_of("8")
        })),
                  ExitCode::caller_gone);
        EXPECT_EQ(text_of(field_change_days), "780");
        EXPECT_EQ(console.screen.cursor_column, 41);
        EXPECT_EQ(console.screen.cursor_row, 4);
}

// Goes through the whole round: edits in three fields, the save, and the file read back and
// decoded. Three steps down lead from field 1 to field 4, and three more to field 7.
TEST_F(EditorTest, SavedRecordHoldsTheEdits)
{
        // Field 1 to 730, the message log off, field 7 to "5" and blanks.
        EXPECT_EQ(run_editor(join({
                      keys_of("7"),
                      repeat(key_down, 3),
                      {key_enter, key_down, key_enter},
                      repeat(key_down, 3),
                      keys_of("5"),
                      {key_esc, key_enter}
        })),
                  ExitCode::done);
        const std::string bytes = control_file();
        // Must hold before the copy below, as `raw` has room for exactly one record and a longer
        // file would run over its end.
        ASSERT_EQ(bytes.size(), config_record::size);
        ConfigBytes raw{};
        std::copy(bytes.begin(), bytes.end(), raw.begin());
        const ConfigRecord saved = decode_config(raw);
        EXPECT_EQ(saved.format_id, CONFIG_FORMAT_ID);
        EXPECT_EQ(field_text(saved.change_days), "730");
        EXPECT_EQ(saved.message_log_on, 0);
        // Looks at the two bytes in the file itself, so that a leftover in either one is seen
        // without relying on decode_config().
        EXPECT_EQ(bytes[config_record::message_log_on], 0);
        EXPECT_EQ(bytes[config_record::message_log_on + 1], 0);
        EXPECT_EQ(saved.text_log_on, 1);
        EXPECT_EQ(saved.com_port, 1);
        // An edited text is saved with its blanks up to the 40 characters.
        EXPECT_EQ(field_text(saved.excluded_levels),
                  "5" + std::string(39, ' '));
        // A text that was not edited goes to the file as it was, without the blanks the editor had
        // added on opening. Compare field 7 above.
        EXPECT_EQ(field_text(saved.text_log_file),
                  "C:\\GT\\VORNEKA\\ROTAKEY.LOG");
        EXPECT_EQ(field_text(saved.message_area_path), "C:\\GT\\MSGS\\");
}

// A save that cannot be made is told over the editor, whose windows stay as
// they stood; nothing is written and the run ends with exit code 2.
TEST_F(EditorTest, AFailedSaveIsToldOverTheEditor)
{
        // Two ways for a save to fail, one at the file and one at the record's own content.
        const struct
        {
                const char* what;
                // Makes every attempt to open a file fail during the run.
                bool control_unopenable;
                // Put into field 6 before the run. "C:\" and 37 letters are 40 characters, so the
                // field is full and a closing backslash no longer fits.
                std::string area;
                // The screen row of the expected text. The control file's name stands two rows
                // below the place of the one-line message.
                int row;
                const char* told;
        } cases[] = {
            {"control file not opened", true, "C:\\GT\\MSGS\\", 13,
             "ROTAKEY.CTL"},
            {"no room for the area's backslash", false,
             "C:\\" + std::string(37, 'M'), 11,
             "Path For Message Log Is Too Long"},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.what);
                // A new one for each case, so the fault of the first does not reach the second.
                fakes::FakeFileIo io;
                if (c.control_unopenable)
                        io.fail(fakes::FakeFileIo::Call::open, 1,
                                fakes::FakeFileIo::always, EACCES);
                record = sample_record();
                platform::set_field_text(record.message_area_path, c.area);
                EXPECT_EQ(run_editor(join({
                              keys_of("7"), {key_esc, key_enter}
                })),
                          ExitCode::cannot_open);
                EXPECT_NE(console.row_text(c.row).find(c.told),
                          std::string::npos)
                    << console.row_text(c.row);
                // The corners of the main window and of the title box, which must both stand
                // behind the notice.
                EXPECT_EQ(console.screen.at(1, 2).ch, 0xC9);
                EXPECT_EQ(console.screen.at(25, 21).ch, 0xC9);
                // In the second case the file could have been opened, so the path has to be
                // refused before anything is written.
                EXPECT_EQ(control_file(), "");
        }
}

// Six steps down select field 7, and the page shown must be the one on excluded levels. The keys
// end with the help still open.
TEST_F(EditorTest, HelpShowsThePageOfTheField)
{
        EXPECT_EQ(run_editor(join({repeat(key_down, 6), {key_f1}})),
                  ExitCode::caller_gone);
        EXPECT_EQ(console.screen.at(13, 5).ch, 0xDA);
        EXPECT_NE(console.row_text(7).find(
                      "If You Would Like To Exclude A Portion Of"),
                  std::string::npos);
        // Help hides the cursor but leaves it in its place, the first character of field 7, so the
        // editor can go on from there.
        EXPECT_EQ(console.screen.cursor_shape, cursor_hidden);
        EXPECT_EQ(console.screen.cursor_column, 29);
        EXPECT_EQ(console.screen.cursor_row, 12);
}

// Esc is the telling key here. Nothing was changed, so if it got through to the editor the run
// would end with ExitCode::done and a cleared screen.
TEST_F(EditorTest, AnyKeyClosesHelpWithoutReachingTheEditor)
{
        EXPECT_EQ(run_editor(join({
                      repeat(key_down, 6), {key_right, key_f1, key_esc}
        })),
                  ExitCode::caller_gone);
        EXPECT_EQ(console.row_text(7).find("Exclude A Portion"),
                  std::string::npos);
        EXPECT_EQ(console.row_text(12, 32, 56).find("Yes"), std::string::npos);
        EXPECT_EQ(selected_field(), field_excluded_levels);
        // The step to the right made before F1 is still in force: column 30 and not the field's
        // first, 29.
        EXPECT_EQ(console.screen.cursor_column, 30);
        EXPECT_EQ(console.screen.cursor_row, 12);
        EXPECT_EQ(console.screen.cursor_shape, cursor_normal);
}

// An edit is pending when the input ends. It must be dropped without a save, and the reason must
// be in the log.
TEST_F(EditorTest, EndOfKeyboardInputLogsAndSavesNothing)
{
        const std::string log = tree.dir() + "/ROTAKEY.LOG";
        open_activity_log(tree.state, log);
        EXPECT_EQ(run_editor(keys_of("7")), ExitCode::caller_gone);
        // Closes the log, so that its content can be read back in full.
        tree.state.activity_log.file.reset();
        const std::string text = tree.read("ROTAKEY.LOG");
        const std::string line = "*ERROR* Keyboard Input Ended";
        const auto first       = text.find(line);
        EXPECT_NE(first, std::string::npos) << text;
        // The line must appear once and no more. Should the first search find nothing, first + 1
        // wraps to 0 and this search merely starts from the beginning.
        EXPECT_EQ(text.find(line, first + 1), std::string::npos) << text;
        EXPECT_EQ(control_file(), "");
}

// Alt-D: the shell, then the main window back with the select bar where it
// was; the title box stays away.
TEST_F(EditorTest, ShellReturnsToTheMainWindow)
{
        // COMSPEC names the program that Alt-D starts. The test sets it to one that returns at
        // once, so no shell waits for input.
        const char* old                 = std::getenv("COMSPEC");
        // Copied, because the pointer from getenv() may no longer be valid once setenv() has
        // changed the variable.
        const std::string saved_comspec = old != nullptr ? old : "";
        ::setenv("COMSPEC", "/bin/true", 1);
        // Four steps down and one to the right put the cursor at column 30 of field 5, a place
        // that differs from where a newly opened editor would start.
        const ExitCode code = run_editor(join({
            repeat(key_down, 4), {key_right, key_alt_d}
        }));
        // Later tests in the same process see the same environment. A variable that was not set is
        // removed again, since an empty one is not the same thing.
        if (old != nullptr)
                ::setenv("COMSPEC", saved_comspec.c_str(), 1);
        else
                ::unsetenv("COMSPEC");

        EXPECT_EQ(code, ExitCode::caller_gone);
        // The console is given up for the shell once and taken back once; a different count would
        // mean an unpaired or repeated change.
        EXPECT_EQ(console.suspends, 1);
        EXPECT_EQ(console.resumes, 1);
        // The rows of the title box, its text here and its upper frame below.
        EXPECT_EQ(console.row_text(22), std::string(80, ' '));
        EXPECT_EQ(console.row_text(21), std::string(80, ' '));
        EXPECT_EQ(console.row_text(4, 4, 35),
                  "Password Change Frequency (Days)");
        EXPECT_EQ(console.screen.at(1, 2).ch, 0xC9);
        EXPECT_EQ(selected_field(), field_text_log_file);
        EXPECT_EQ(console.screen.cursor_column, 30);
        EXPECT_EQ(console.screen.cursor_row, 8);
        EXPECT_EQ(console.screen.cursor_shape, cursor_normal);
}

// A screen too narrow for any of the editor's windows: none is drawn, the
// keys still work and a save still writes the record.
class NarrowConsole : public fakes::FakeConsole
{
public:
        // Changes just the size that is reported: 40 columns, while the main window needs 77. The
        // fake's own screen keeps 80 columns, so the test can look at the full rows for stray
        // output.
        platform::ScreenInfo query() override { return {3, 40, 25}; }
};

// Needs a console of its own in place of the fixture's, so it calls config_editor() directly and
// sets up the tree and the record itself.
TEST(EditorWithoutWindows, DrawsNothingAndStillSaves)
{
        fakes::HostTree tree;
        NarrowConsole narrow;
        ConfigRecord record = sample_record();
        // The 7 is an edit, and F1 opens a help page that cannot be drawn but still takes the next
        // key, the first Esc. Down and Enter open the COM port chooser, down and Enter pick COM2,
        // and the last Esc and Enter save. If help did not take that Esc, it would bring up the
        // question, the next Enter would save and the port would stay 1.
        narrow.keys.assign({key_of('7'), key_f1, key_esc, key_down, key_enter,
                            key_down, key_enter, key_esc, key_enter});
        tree.state.console = &narrow.told;
        EXPECT_EQ(config_editor(record, tree.state, narrow, narrow,
                                LocalKeys{narrow}),
                  ExitCode::done);
        for (int row = 1; row <= 25; ++row)
                EXPECT_EQ(narrow.row_text(row), std::string(80, ' '))
                    << "row " << row;
        // Proves that the chooser worked unseen: the sample record starts with port 1.
        EXPECT_EQ(record.com_port, 2);
        EXPECT_EQ(tree.read("VORNEKA/ROTAKEY.CTL").size(), config_record::size);
}

} // namespace
} // namespace editor_test
