#include "platform/console.h"

#include "platform/terminal_console.h"

namespace platform {
namespace {

Console* current_console = nullptr;

// Never destroyed, so that console() stays valid however late it is called.
Console& stand_in()
{
        static Console* const headless = make_headless_console().release();
        return *headless;
}

} // namespace

Console& console()
{
        return current_console != nullptr ? *current_console : stand_in();
}

void set_console(Console* c)
{
        current_console = c;
}

} // namespace platform
