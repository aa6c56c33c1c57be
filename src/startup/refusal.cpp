/*
 * Shows one framed window with the setting, its value and the advice, then ends the process.
 */
#include "startup/refusal.h"

#include "screen/window.h"
#include "startup/notices.h"

void refuse_value(const std::string& setting, const std::string& value,
                  const std::string& advice, int exit_code)
{
        // Drawn like a notice, so the sysop knows it at a glance.
        TextWindow window;
        // Only a result of 0 leads to drawing; any other skips the text, and the process ends with
        // the same exit code.
        if (win_create(window, 5, 10, 77, 15, 4, 15, FRAME_SINGLE,
                       SHADOW_GREY) == 0) {
                win_printf(window, ALIGN_CENTRE, 1, 4, 14, "%s Is Too Long",
                           setting.c_str());
                win_print_plain(window, ALIGN_CENTRE, 2, 4, 15, value.c_str());
                win_print_plain(window, ALIGN_CENTRE, 3, 4, 14, advice.c_str());
                win_show(window);
        }
        end_process(exit_code);
}
