#include "platform/console.h"

namespace platform {
namespace {

Console* current_console = nullptr;

} // namespace

Console& console()
{
        return *current_console;
}

void set_console(Console* c)
{
        current_console = c;
}

} // namespace platform
