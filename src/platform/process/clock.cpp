#include "platform/process/clock.h"

#include <cerrno>
#include <ctime>

namespace platform {
namespace {

Clock real_clock;
Clock* current_clock = &real_clock;

} // namespace

std::int64_t Clock::wall_clock_now()
{
        return static_cast<std::int64_t>(std::time(nullptr));
}

LocalTime local_time(std::int64_t seconds)
{
        const auto t = static_cast<std::time_t>(seconds);
        std::tm tm{};
        if (::localtime_r(&t, &tm) == nullptr)
                return LocalTime{70, 1, 1, 0, 0, 0, 4};
        return LocalTime{tm.tm_year, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                         tm.tm_min,  tm.tm_sec,     tm.tm_wday};
}

std::int64_t Clock::monotonic_ms()
{
        timespec ts{};
        ::clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<std::int64_t>(ts.tv_sec) * 1000 +
               ts.tv_nsec / 1000000;
}

void Clock::sleep_ms(int milliseconds)
{
        if (milliseconds <= 0)
                return;
        timespec ts{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
        while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
        }
}

void set_clock(Clock* clock)
{
        current_clock = clock != nullptr ? clock : &real_clock;
}

std::int64_t wall_clock_now()
{
        return current_clock->wall_clock_now();
}

std::int64_t monotonic_ms()
{
        return current_clock->monotonic_ms();
}

void sleep_ms(int milliseconds)
{
        current_clock->sleep_ms(milliseconds);
}

} // namespace platform
