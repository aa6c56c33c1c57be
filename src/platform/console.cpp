#include "platform/console.h"

#include "platform/terminal_console.h"

namespace platform {
namespace {

Screen* current_screen            = nullptr;
Keyboard* current_keyboard        = nullptr;
Speaker* current_speaker          = nullptr;
StandardStreams* current_streams  = nullptr;
TerminalHandOff* current_hand_off = nullptr;

// Never destroyed, so that its parts stay valid however late they are used.
LocalConsole& stand_in()
{
        static LocalConsole* const headless = make_headless_console().release();
        return *headless;
}

template <typename Part>
Part& installed_or(Part* installed, Part& fallback)
{
        return installed != nullptr ? *installed : fallback;
}

} // namespace

Screen& screen()
{
        return installed_or<Screen>(current_screen, stand_in());
}

Keyboard& keyboard()
{
        return installed_or<Keyboard>(current_keyboard, stand_in());
}

Speaker& speaker()
{
        return installed_or<Speaker>(current_speaker, stand_in());
}

StandardStreams& standard_streams()
{
        return installed_or<StandardStreams>(current_streams, stand_in());
}

TerminalHandOff& terminal_hand_off()
{
        return installed_or<TerminalHandOff>(current_hand_off, stand_in());
}

void set_screen(Screen* s)
{
        current_screen = s;
}

void set_keyboard(Keyboard* k)
{
        current_keyboard = k;
}

void set_speaker(Speaker* s)
{
        current_speaker = s;
}

void set_standard_streams(StandardStreams* s)
{
        current_streams = s;
}

void set_terminal_hand_off(TerminalHandOff* t)
{
        current_hand_off = t;
}

} // namespace platform
