// A clock for tests: it reads what the test set, and a pause passes at once,
// moving both clocks on by its length.
#pragma once

#include "platform/process/clock.h"

#include <cstdint>

namespace fakes {

class FakeClock : public platform::Clock
{
public:
        // Installs itself at `wall_seconds`; the destructor puts the real
        // clock back.
        explicit FakeClock(std::int64_t wall_seconds);
        ~FakeClock() override;
        FakeClock(const FakeClock&)            = delete;
        FakeClock& operator=(const FakeClock&) = delete;

        std::int64_t wall_clock_now() override;
        std::int64_t monotonic_ms() override;
        void sleep_ms(int milliseconds) override;

private:
        std::int64_t wall_ms_;
        std::int64_t monotonic_ms_ = 0;
};

} // namespace fakes
