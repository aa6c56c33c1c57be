// The context help of the configuration editor.
#pragma once

// Shows the help page of a field (1 to 9; any other number gives the empty
// window) until a key is pressed; the key is used up. The screen under the
// page comes back; the cursor is not moved.
void show_help(int field);
