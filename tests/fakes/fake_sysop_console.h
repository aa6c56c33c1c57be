// The parts through which a run tells the sysop, faked together: the
// screen, the speaker and the standard streams, the output shown on the
// screen. `told` hands them down as a run's state takes them.
#pragma once

#include "fakes/fake_screen.h"
#include "fakes/fake_speaker.h"
#include "fakes/fake_streams.h"
#include "run/sysop_console.h"

namespace fakes {

class FakeSysopConsole : public FakeScreen,
                         public FakeSpeaker,
                         public FakeStreams
{
public:
        FakeSysopConsole() : FakeStreams(FakeScreen::screen) {}

        const SysopConsole told{*this, *this, *this};
};

} // namespace fakes
