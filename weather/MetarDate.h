#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "weather/MetarGroups.h"

namespace nimbrel::metar {

struct UtcTime {
    int Year = 1970;
    int Month = 1;
    int Day = 1;
    int Hour = 0;
    int Minute = 0;
};

// "YYYY/MM/DD HH:MM", the raw folder's first line; none when it is not one
// or names no real date and time.
std::optional<UtcTime> ParseRawDateLine(std::string_view line);

// When the observation was made: the raw folder's date line when there is
// one (the folder dates its files so), else the report's day and time in
// the month of `now`, or the month before when that day is still ahead;
// without either, `now`.
UtcTime ObservationTime(const std::optional<UtcTime>& dateLine, const std::optional<GroupTime>& reportTime,
                        const UtcTime& now);

// "Jul 29, 2017 - 03:53 AM EDT / 2017.07.29 0753 UTC": US Eastern time, the
// service's own zone, then UTC.
std::string DateLine(const UtcTime& time);

// The hour of the observation cycle: observations from :45 on belong to the
// next hour's cycle.
int Cycle(const UtcTime& time);

// The current time in UTC.
UtcTime UtcNow();

} // namespace nimbrel::metar
