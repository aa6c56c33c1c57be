// The question whether the edited record is written back.
#pragma once

enum class SaveChoice { no, yes, cancel };

// Asks in a popup over the editor until a choice is confirmed; the screen
// under the popup is put back before it returns. Hides the cursor.
SaveChoice save_prompt();
