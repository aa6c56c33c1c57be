/*
 * Hands out the keyboard and standard streams through process-wide pointers, falling back to one
 * headless console while none is installed. The pointers are borrowed, so an installed object must
 * outlive its use; setting null brings the fallback back.
 */
#include "platform/console.h"

#include "platform/terminal_console.h"

namespace platform {
namespace {

Keyboard* current_keyboard       = nullptr;
StandardStreams* current_streams = nullptr;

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

Keyboard& keyboard()
{
        // The fallback is evaluated as an argument, so the first call builds the headless console
        // even when a keyboard is installed.
        return installed_or<Keyboard>(current_keyboard, stand_in());
}

StandardStreams& standard_streams()
{
        return installed_or<StandardStreams>(current_streams, stand_in());
}

void set_keyboard(Keyboard* k)
{
        current_keyboard = k;
}

void set_standard_streams(StandardStreams* s)
{
        current_streams = s;
}

} // namespace platform
