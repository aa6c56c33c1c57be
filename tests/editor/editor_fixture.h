// The editor on the in-memory screen, with a temporary host tree for the
// control file that a save writes.
#pragma once

#include "fakes/fake_console.h"
#include "fakes/host_tree.h"
#include "records/config_record.h"
#include "run/exit_code.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace editor_test {

// The editor's field numbers, in screen order.
enum EditorField {
        field_change_days        = 1,
        field_com_port           = 2,
        field_text_log_on        = 3,
        field_message_log_on     = 4,
        field_text_log_file      = 5,
        field_message_area_path  = 6,
        field_excluded_levels    = 7,
        field_ascii_message_file = 8,
        field_ansi_message_file  = 9,
};

// Attributes of the field values: yellow on blue, black on light grey.
constexpr int normal_attr   = 0x1E;
constexpr int selected_attr = 0x70;

// A record as the defaults of a host at C:\GT would give it.
ConfigRecord sample_record();

// The BIOS code of a printable character with its US-keyboard scan code.
int key_of(char c);
std::vector<int> keys_of(const std::string& text);
std::vector<int> repeat(int key, int times);
std::vector<int> join(std::initializer_list<std::vector<int>> parts);

// The console, which notes what the view of a smaller terminal keeps at the
// wait that finds no key left (the editor lets go of it on its way out).
class EditorConsole : public fakes::FakeConsole
{
public:
        int read_key() override;
        std::optional<platform::ScreenArea> kept_at_end;
};

class EditorTest : public ::testing::Test
{
protected:
        EditorConsole console;
        fakes::HostTree tree;
        ConfigRecord record = sample_record();

        // Runs the editor on `keys`; when they run out the keyboard input
        // has ended. The exit code.
        ExitCode run_editor(const std::vector<int>& keys);

        // The field whose value shows in the selected colours, or 0.
        int selected_field() const;
        std::string text_of(int field) const;
        std::string control_file() const;
};

} // namespace editor_test
