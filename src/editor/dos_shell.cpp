#include "editor/dos_shell.h"

#include "platform/console/console.h"
#include "platform/console/shell.h"
#include "platform/process/environment.h"

#include <string>

namespace {

constexpr const char* reminder = "EXIT Returns To ROTAKEY";

} // namespace

void dos_shell(platform::Screen& screen, platform::TerminalHandOff& hand_off)
{
        screen.reset_output_area();
        // An unset PROMPT comes back as an empty one, as DOS leaves it.
        const std::string old_prompt =
            platform::get_env("PROMPT").value_or(std::string());
        // "$_" is the line break of the DOS prompt language.
        platform::set_env("PROMPT", std::string(reminder) + "$_" + old_prompt);
        screen.clear_screen();
        // A shell that cannot be started is no reason to stop editing: the
        // sysop is simply back in the editor.
        platform::run_interactive_shell(hand_off, reminder);
        platform::set_env("PROMPT", old_prompt);
        screen.clear_screen();
}
