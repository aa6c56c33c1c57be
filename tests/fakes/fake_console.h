// The whole local console for tests: a fake of every part, the standard
// output shown on the fake screen. A test that needs one part takes that
// part's fake alone.
#pragma once

#include "fakes/fake_hand_off.h"
#include "fakes/fake_keyboard.h"
#include "fakes/fake_sysop_console.h"

namespace fakes {

class FakeConsole : public FakeSysopConsole,
                    public FakeKeyboard,
                    public FakeHandOff
{
};

} // namespace fakes
