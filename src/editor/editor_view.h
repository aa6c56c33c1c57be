// What a terminal smaller than the PC screen keeps in view while the editor
// waits for a key: the select bar, or the popup over it. A hidden cursor
// (on a choice field, under a popup) would lead the view elsewhere.
#pragma once

namespace platform {
class Screen;
}
struct TextWindow;

// The field's brackets with the value between them.
void keep_field_in_view(platform::Screen& screen, int field);
// The window with its shadow; nothing when it could not be created.
void keep_window_in_view(const TextWindow& window);
// The cursor alone again, as outside the editor.
void keep_cursor_in_view(platform::Screen& screen);
