#include "platform/process/held_signals.h"

#include <signal.h>

#include <initializer_list>

namespace platform {
namespace {

int depth = 0;
sigset_t mask_before{};

} // namespace

HeldSignals::HeldSignals()
{
        if (depth++ > 0)
                return;
        sigset_t held;
        ::sigemptyset(&held);
        for (const int signal_number : {SIGHUP, SIGINT, SIGQUIT, SIGTERM})
                ::sigaddset(&held, signal_number);
        ::sigprocmask(SIG_BLOCK, &held, &mask_before);
}

HeldSignals::~HeldSignals()
{
        if (--depth == 0)
                ::sigprocmask(SIG_SETMASK, &mask_before, nullptr);
}

bool signals_held()
{
        return depth > 0;
}

} // namespace platform
