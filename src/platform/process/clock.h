// The wall clock and the monotonic clock.
#pragma once

#include <cstdint>

namespace platform {

// Broken-down local time as the DOS C library gives it.
struct LocalTime
{
        int year_since_1900; // 93 for 1993, 126 for 2026
        int month;           // 1 to 12
        int day;             // 1 to 31
        int hour;            // 0 to 23
        int minute;          // 0 to 59
        int second;          // 0 to 60
        int weekday;         // 0 Sunday to 6 Saturday
};

// The clock's readings and waits, replaceable so that tests can set the
// time and let a pause pass at once.
class Clock
{
public:
        virtual ~Clock() = default;
        // Seconds since 1 January 1970 (UTC). Read through the C library,
        // so that faketime sets it in the end-to-end tests.
        virtual std::int64_t wall_clock_now();
        // Milliseconds on a clock that never jumps; for pauses and tones.
        virtual std::int64_t monotonic_ms();
        // Blocks for the given number of milliseconds of the monotonic clock.
        virtual void sleep_ms(int milliseconds);
};

// Installs `clock` for every later reading; nullptr puts the real one back.
void set_clock(Clock* clock);

// The installed clock's readings and waits.
std::int64_t wall_clock_now();
std::int64_t monotonic_ms();
void sleep_ms(int milliseconds);

// The local date and time of a time value (TZ applies).
LocalTime local_time(std::int64_t seconds);

} // namespace platform
