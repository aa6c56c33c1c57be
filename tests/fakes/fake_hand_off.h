// A terminal hand-off for tests that counts the times the terminal was lent
// and taken back.
#pragma once

#include "platform/console/console.h"

namespace fakes {

class FakeHandOff : public platform::TerminalHandOff
{
public:
        FakeHandOff()                              = default;
        FakeHandOff(const FakeHandOff&)            = delete;
        FakeHandOff& operator=(const FakeHandOff&) = delete;

        void suspend() override { ++suspends; }
        void resume() override { ++resumes; }

        int suspends = 0;
        int resumes  = 0;
};

} // namespace fakes
