// The whole local console for tests: a fake of every part, installed
// together, the standard output shown on the fake screen. A test that needs
// one part takes that part's fake alone.
#pragma once

#include "fakes/fake_hand_off.h"
#include "fakes/fake_keyboard.h"
#include "fakes/fake_screen.h"
#include "fakes/fake_speaker.h"
#include "fakes/fake_streams.h"

namespace fakes {

class FakeConsole : public FakeScreen,
                    public FakeKeyboard,
                    public FakeSpeaker,
                    public FakeStreams,
                    public FakeHandOff
{
public:
        FakeConsole() : FakeStreams(FakeScreen::screen) {}
};

} // namespace fakes
