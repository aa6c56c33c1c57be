/*
 * Splits a record time into local calendar fields and joins them, year 93 becoming 1993.
 */
#include "records/record_date.h"

#include "platform/process/clock.h"

std::string record_date(std::int32_t time)
{
        const platform::LocalTime t = platform::local_time(time);
        return std::to_string(t.month) + '-' + std::to_string(t.day) + '-' +
               std::to_string(t.year_since_1900 + 1900);
}
