/*
 * Keeps wall and monotonic time in milliseconds and moves them only in sleep_ms.
 */
#include "fakes/fake_clock.h"

namespace fakes {

FakeClock::FakeClock(std::int64_t wall_seconds) : wall_ms_(wall_seconds * 1000)
{
        platform::set_clock(this);
}

FakeClock::~FakeClock()
{
        platform::set_clock(nullptr);
}

std::int64_t FakeClock::wall_clock_now()
{
        // Whole seconds, but short sleeps add up: 400 ms and then 700 ms move this on by one.
        return wall_ms_ / 1000;
}

std::int64_t FakeClock::monotonic_ms()
{
        return monotonic_ms_;
}

void FakeClock::sleep_ms(int milliseconds)
{
        if (milliseconds <= 0)
                return;
        wall_ms_ += milliseconds;
        monotonic_ms_ += milliseconds;
}

} // namespace fakes
