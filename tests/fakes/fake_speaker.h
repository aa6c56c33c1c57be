// A speaker for tests that records what it was told to sound.
#pragma once

#include "platform/console/console.h"

#include <vector>

namespace fakes {

class FakeSpeaker : public platform::Speaker
{
public:
        FakeSpeaker()                              = default;
        FakeSpeaker(const FakeSpeaker&)            = delete;
        FakeSpeaker& operator=(const FakeSpeaker&) = delete;

        void tone(int hertz) override { tones.push_back(hertz); }
        void silence() override { ++silences; }

        std::vector<int> tones; // every tone() frequency, in order
        int silences = 0;
};

} // namespace fakes
