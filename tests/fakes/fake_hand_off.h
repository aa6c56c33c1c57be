// A terminal hand-off for tests that counts the times the terminal was lent
// and taken back.
#pragma once

#include "platform/console.h"

namespace fakes {

// Installed as platform::terminal_hand_off() for its lifetime.
class FakeHandOff : public platform::TerminalHandOff
{
public:
        FakeHandOff() { platform::set_terminal_hand_off(this); }
        ~FakeHandOff() override { platform::set_terminal_hand_off(nullptr); }
        FakeHandOff(const FakeHandOff&)            = delete;
        FakeHandOff& operator=(const FakeHandOff&) = delete;

        void suspend() override { ++suspends; }
        void resume() override { ++resumes; }

        int suspends = 0;
        int resumes  = 0;
};

} // namespace fakes
