/*
 * Works out which screen cells must stay visible and hands them to the screen as an area: a
 * field's brackets, a popup's frame, or no area at all, which leaves only the cursor to follow.
 */
#include "editor/editor_view.h"

#include "editor/editor_fields.h"
#include "platform/console/console.h"
#include "screen/window.h"

#include <cstring>

namespace {

// The main window's column and row 0 lie on screen column 2 and row 2.
constexpr int main_left = 2;
constexpr int main_top  = 2;

} // namespace

void keep_field_in_view(platform::Screen& screen, int field)
{
        const FieldSpec& spec = field_spec(field);
        const int left        = main_left + spec.bracket_column;
        const int width       = static_cast<int>(std::strlen(spec.brackets));
        const int row         = main_top + spec.row;
        // Both corners belong to the area. COM Port has six-cell brackets at window column 58, row
        // 2, which gives screen columns 60 to 65 on row 4.
        screen.keep_in_view(
            platform::ScreenArea{left, row, left + width - 1, row});
}

void keep_window_in_view(const TextWindow& window)
{
        if (!window.image)
                return;
        window.screen->keep_in_view(platform::ScreenArea{
            window.left, window.top, window.right, window.bottom});
}

void keep_cursor_in_view(platform::Screen& screen)
{
        screen.keep_in_view(std::nullopt);
}
