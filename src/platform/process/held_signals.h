// Holding back the signals that end the process while files are changed.
#pragma once

namespace platform {

// While one lives, SIGHUP, SIGINT, SIGQUIT and SIGTERM wait: a change that
// spans several writes is finished before any of them ends the process.
// One that came meanwhile takes its course when the last one goes. They
// nest.
class HeldSignals
{
public:
        HeldSignals();
        ~HeldSignals();
        HeldSignals(const HeldSignals&)            = delete;
        HeldSignals& operator=(const HeldSignals&) = delete;
};

// True while a HeldSignals lives: nothing may then wait long, or a stop
// the host sent would wait with it.
bool signals_held();

} // namespace platform
