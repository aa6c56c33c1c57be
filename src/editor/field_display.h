// Drawing the values of the editor's fields.
#pragma once

#include "records/config_record.h"
#include "screen/window.h"

// Draws the value of one field (1 to 9) or, for field 0, of all nine in
// order, in the selected colours when `selected` is 1 and in the normal ones
// otherwise. Any other field number draws nothing. Labels and brackets are
// the editor screen's.
void show_field(TextWindow& window, const ConfigRecord& record, int selected,
                int field);
