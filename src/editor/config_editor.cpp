#include "editor/config_editor.h"

#include "control/config_file.h"
#include "editor/choosers.h"
#include "editor/dos_shell.h"
#include "editor/editor_colours.h"
#include "editor/editor_fields.h"
#include "editor/editor_keys.h"
#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "editor/field_display.h"
#include "editor/field_editing.h"
#include "editor/help_pages.h"
#include "editor/save_prompt.h"
#include "platform/console/console.h"
#include "run/logs.h"
#include "run/problem_notices.h"
#include "run/run_state.h"
#include "run/sysop_key.h"
#include "screen/keys.h"
#include "screen/window.h"
#include "version.h"

#include <optional>
#include <variant>

namespace {

constexpr const char* key_line = "[ ESC //WEXIT  //CENTER //WToggle ON/OFF  "
                                 "//CF1 //WHELP  //CALT D //WDos Shell ]";
constexpr int key_line_row     = 16; // the main window's bottom frame row

struct Editor
{
        ConfigRecord& record;
        RunState& run; // its host path is where a save writes the record
        platform::Screen& screen;
        platform::TerminalHandOff& hand_off;
        const LocalKeys& keys;
        TextWindow title;
        TextWindow main;
        EditorState state;
        // The record as the editor began with it, its texts at their width:
        // Esc asks to save only a record that differs.
        ConfigBytes unchanged{};
};

void build_screen(Editor& e)
{
        e.screen.clear_screen();
        pad_text_fields(e.record);
        e.screen.move_cursor(39, 4);

        win_create(e.title, e.screen, 25, 21, 55, 23, colour::red,
                   colour::white, FRAME_DOUBLE, SHADOW_DARK);
        win_print(e.title, ALIGN_CENTRE, 1, colour::red, colour::yellow,
                  program_signature);
        win_create(e.main, e.screen, 1, 2, 77, 18, colour::blue, colour::white,
                   FRAME_DOUBLE, SHADOW_DARK);
        win_print(e.main, ALIGN_CENTRE, key_line_row, colour::blue,
                  colour::light_cyan, key_line);
        for (int field = 1; field <= field_count; ++field) {
                const FieldSpec& spec = field_spec(field);
                win_print(e.main, spec.label_column, spec.row, colour::blue,
                          colour::white, spec.label);
        }
        for (int field = 1; field <= field_count; ++field) {
                const FieldSpec& spec = field_spec(field);
                win_print(e.main, spec.bracket_column, spec.row, colour::blue,
                          colour::light_cyan, spec.brackets);
        }
        show_field(e.main, e.record, 0, 0);
        win_show(e.main);
        win_show(e.title);
        e.unchanged = encode_config(e.record);

        e.state = EditorState{};
        e.screen.move_cursor(e.state.cursor_column, e.state.cursor_row);
}

// The select bar leaves the current field for `field`. A text field takes
// the cursor to its first character; on a choice field it stays put, hidden.
void select_field(Editor& e, int field)
{
        show_field(e.main, e.record, 0, e.state.field);
        e.state.field = field;
        if (const auto view = text_field_view(e.record, field)) {
                e.state.edit_position = 0;
                e.state.cursor_column = view->first_column;
                e.state.cursor_row    = view->row;
                e.screen.move_cursor(e.state.cursor_column, e.state.cursor_row);
        }
}

int previous_field(int field)
{
        return field == 1 ? field_count : field - 1;
}

int next_field(int field)
{
        return field == field_count ? 1 : field + 1;
}

bool has_visible_cursor(int field)
{
        return is_text_kind(field_spec(field).kind);
}

// The sysop's own end of the editor: Esc, and the record saved or not.
struct LeftBySysop
{
};

// How a key ends the editor. Only the sysop's own end puts the screen back;
// the others leave it as it stands.
using EditorEnd = std::variant<LeftBySysop, ConfigProblem, KeyWaitEnded>;

// Enter opens a choice field's chooser and moves on from a text field; the
// cursor hides at once when the next field is a choice.
std::optional<EditorEnd> enter_key(Editor& e)
{
        if (!has_visible_cursor(e.state.field)) {
                if (const auto ended = field_chooser(e.screen, e.record,
                                                     e.state.field, e.keys))
                        return *ended;
                return std::nullopt;
        }
        const int next = next_field(e.state.field);
        select_field(e, next);
        if (!has_visible_cursor(next))
                e.screen.cursor_shape(platform::cursor_hidden);
        return std::nullopt;
}

// Both windows put back the cleared screen that lay under them.
LeftBySysop end_editor(Editor& e)
{
        win_destroy(e.main);
        win_destroy(e.title);
        e.screen.move_cursor(1, 1);
        e.screen.cursor_shape(platform::cursor_normal);
        return {};
}

// The activity log says what became of the control file; a value refused
// before the write leaves it as it was, and its refusal says why.
void log_save(RunState& run, const std::optional<ConfigProblem>& problem)
{
        const std::string path = control_file_path(run.host_path);
        if (!problem)
                log_event(run, "Configuration Saved In %s", path.c_str());
        else if (std::holds_alternative<ControlFileUnconfirmed>(*problem))
                log_event(run,
                          "*ERROR* Configuration Written To %s, But The Disk "
                          "Did Not Confirm It",
                          path.c_str());
        else if (std::holds_alternative<ControlFileFailed>(*problem))
                log_event(run, "*ERROR* Unable To Open %s", path.c_str());
}

std::optional<EditorEnd> escape_key(Editor& e)
{
        // Nothing to save: the record is as the editor began with it.
        if (encode_config(e.record) == e.unchanged)
                return end_editor(e);
        const Waited<SaveChoice> choice = save_prompt(e.screen, e.keys);
        if (const auto* ended = std::get_if<KeyWaitEnded>(&choice))
                return *ended;
        switch (std::get<SaveChoice>(choice)) {
        case SaveChoice::yes: {
                const auto problem = save_config(e.record, e.run.host_path);
                log_save(e.run, problem);
                if (problem)
                        return *problem;
                return end_editor(e);
        }
        case SaveChoice::no:
                return end_editor(e);
        case SaveChoice::cancel:
                e.screen.cursor_shape(platform::cursor_normal);
                break;
        }
        return std::nullopt;
}

// The shell leaves a cleared screen. The main window's image, select bar
// and all, goes back up; the title box stays away until the end.
void shell_key(Editor& e)
{
        dos_shell(e.screen, e.hand_off);
        win_show(e.main);
        e.screen.move_cursor(e.state.cursor_column, e.state.cursor_row);
}

std::optional<EditorEnd> act_on_key(Editor& e, int key)
{
        EditorState& s = e.state;
        switch (key) {
        case key_up:
        case key_shift_tab:
                select_field(e, previous_field(s.field));
                break;
        case key_down:
        case key_tab:
                select_field(e, next_field(s.field));
                break;
        case key_page_up:
                select_field(e, 1);
                break;
        case key_page_down:
                select_field(e, field_count);
                break;
        case key_enter:
                return enter_key(e);
        case key_esc:
                return escape_key(e);
        case key_f1:
                e.screen.cursor_shape(platform::cursor_hidden);
                if (const auto ended = show_help(e.screen, s.field, e.keys))
                        return *ended;
                break;
        case key_alt_d:
                shell_key(e);
                break;
        case key_left:
                cursor_left(e.screen, s, e.record);
                break;
        case key_right:
                cursor_right(e.screen, s, e.record);
                break;
        case key_backspace:
                backspace_character(e.screen, s, e.record);
                break;
        case key_delete:
                delete_character(s, e.record);
                break;
        case key_insert:
                insert_blank(s, e.record);
                break;
        case key_home:
                cursor_home(e.screen, s, e.record);
                break;
        case key_end:
                cursor_end(e.screen, s, e.record);
                break;
        default:
                type_character(e.screen, s, e.record, key);
                break;
        }
        return std::nullopt;
}

// The one way out of the editor: a failed save and a wait without a key are
// told before the run ends.
ExitCode exit_code_of(Editor& e, const EditorEnd& end)
{
        keep_cursor_in_view(e.screen);
        if (const auto* problem = std::get_if<ConfigProblem>(&end))
                return tell_config_problem(e.run, *problem);
        if (const auto* ended = std::get_if<KeyWaitEnded>(&end))
                return tell_key_wait_ended(e.run, *ended);
        return ExitCode::done;
}

} // namespace

ExitCode config_editor(ConfigRecord& record, RunState& state,
                       platform::Screen& screen,
                       platform::TerminalHandOff& hand_off,
                       const LocalKeys& keys)
{
        Editor e{record, state, screen, hand_off, keys, {}, {}, {}};
        build_screen(e);
        for (;;) {
                e.screen.cursor_shape(has_visible_cursor(e.state.field)
                                          ? platform::cursor_normal
                                          : platform::cursor_hidden);
                show_field(e.main, e.record, 1, e.state.field);
                keep_field_in_view(e.screen, e.state.field);
                const Waited<int> key = wait_for_key(keys);
                if (const auto* ended = std::get_if<KeyWaitEnded>(&key))
                        return exit_code_of(e, *ended);
                if (const auto end = act_on_key(e, std::get<int>(key)))
                        return exit_code_of(e, *end);
        }
}
