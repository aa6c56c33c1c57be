// What a terminal smaller than the screen keeps in view while the editor
// waits: the select bar, or the popup over it.
#include "editor_fixture.h"

#include "screen/keys.h"

namespace editor_test {
namespace {

using platform::ScreenArea;

struct ViewCase
{
        const char* what;
        std::vector<int> keys;
        ScreenArea kept; // screen columns and rows, shadow included
};

// clang-format off
const ViewCase view_cases[] = {
    {"field 1's brackets",      {},                    {38, 4, 42, 4}  },
    {"the COM port's brackets", {key_down},            {60, 4, 65, 4}  },
    {"the text log switch",     repeat(key_down, 2),   {21, 6, 25, 6}  },
    {"the message log switch",  repeat(key_down, 3),   {68, 6, 72, 6}  },
    {"a path field",            repeat(key_down, 4),   {28, 8, 69, 8}  },
    {"the last field",          {key_up},              {28, 16, 69, 16}},
    {"the COM chooser",         {key_down, key_enter}, {59, 3, 66, 6}  },
    {"the text log chooser",
     join({repeat(key_down, 2), {key_enter}}),         {20, 5, 26, 8}  },
    {"the message log chooser",
     join({repeat(key_down, 3), {key_enter}}),         {67, 5, 73, 8}  },
    {"the select bar again after the chooser",
     join({repeat(key_down, 3), {key_enter, key_esc}}), {68, 6, 72, 6} },
    {"the save prompt",
     join({keys_of("7"), {key_esc}}),                  {22, 7, 60, 14} },
    {"the help page",           {key_f1},              {13, 5, 69, 14} },
};
// clang-format on

TEST_F(EditorTest, KeepsTheSelectBarAndItsPopupInView)
{
        for (const ViewCase& c : view_cases) {
                SCOPED_TRACE(c.what);
                record              = sample_record();
                console.kept_at_end = std::nullopt;
                EXPECT_EQ(run_editor(c.keys), ExitCode::caller_gone);
                EXPECT_EQ(console.kept_at_end, c.kept);
                // The editor lets go of it on its way out.
                EXPECT_EQ(console.screen.kept_in_view, std::nullopt);
        }
}

} // namespace
} // namespace editor_test
