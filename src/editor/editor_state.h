// Where the configuration editor stands: the select bar and the cursor.
#pragma once

struct EditorState
{
        int field = 1; // the current field number, 1 to 9
        // The character under the cursor in the last text field visited; on
        // a choice field it and the cursor keep that field's values.
        int edit_position = 0;
        int cursor_column = 39;
        int cursor_row    = 4;
};
