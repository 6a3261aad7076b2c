/*
 * Works out when a report was observed and writes that time as text. A readable date line decides
 * the time; failing that, the report's day, hour and minute are fitted into the current month or
 * an earlier one; failing both, the caller's present time is used. Arithmetic goes through a time
 * point and back to calendar fields, so shifts carry over the ends of days, months and years.
 * Nothing is stored between calls, and only UtcNow reads the clock, so the other results depend on
 * the arguments alone.
 */
#include "weather/MetarDate.h"

#include <array>
#include <chrono>
#include <cstdio>

namespace nimbrel::metar {

namespace {

namespace chr = std::chrono;

constexpr int kEasternStandardOffset = -5;
constexpr int kEasternDaylightOffset = -4;

// Expects a date that exists. A day past the month's end is not refused but rolls over, 30
// February 2017 becoming 2 March, which is why dates from a report go through IsRealDate first.
chr::sys_days DaysOf(int year, int month, int day) {
    return chr::sys_days(chr::year(year) / chr::month(static_cast<unsigned>(month)) /
                         chr::day(static_cast<unsigned>(day)));
}

bool IsRealDate(int year, int month, int day) {
    return chr::year_month_day(chr::year(year), chr::month(static_cast<unsigned>(month)),
                               chr::day(static_cast<unsigned>(day)))
        .ok();
}

chr::sys_time<chr::minutes> TimePoint(const UtcTime& t) {
    return DaysOf(t.Year, t.Month, t.Day) + chr::hours(t.Hour) + chr::minutes(t.Minute);
}

// Flooring to whole days leaves a remainder from 00:00 to 23:59, even for times before 1970, where
// plain truncation would leave a negative one.
UtcTime FromTimePoint(chr::sys_time<chr::minutes> point) {
    const chr::sys_days days = chr::floor<chr::days>(point);
    const chr::year_month_day date(days);
    const chr::hh_mm_ss clock(point - days);
    return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day())), static_cast<int>(clock.hours().count()),
            static_cast<int>(clock.minutes().count())};
}

// The n-th Sunday of a month at the given UTC hour.
chr::sys_time<chr::minutes> NthSunday(int year, unsigned month, unsigned n, int utcHour) {
    const chr::sys_days day(chr::year(year) / chr::month(month) / chr::Sunday[n]);
    return day + chr::hours(utcHour);
}

// Daylight time from the second Sunday of March, 2 AM local, to the first
// Sunday of November, 2 AM local.
bool IsEasternDaylightTime(chr::sys_time<chr::minutes> point, int year) {
    // 2 AM local is 07:00 UTC in March, when standard time still runs, and 06:00 UTC in November,
    // when daylight time does. The start is included and the end is not: in 2017, from 12 March
    // 07:00 up to 5 November 06:00 UTC.
    return point >= NthSunday(year, 3, 2, 7) && point < NthSunday(year, 11, 1, 6);
}

bool TwoDigits(std::string_view text) {
    return text.size() == 2 && IsDigits(text);
}

// The width is a minimum: 7 at width 2 gives "07", and a longer number is not cut. Sixteen bytes
// hold any 32-bit int with its sign at the small widths used here.
std::string Padded(int value, int width) {
    std::array<char, 16> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%0*d", width, value);
    return buffer.data();
}

} // namespace

std::optional<UtcTime> ParseRawDateLine(std::string_view line) {
    // Lines may end in CR LF or carry trailing blanks, which would fail the exact length check
    // below.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.remove_suffix(1);
    if (line.size() != 16 || line[4] != '/' || line[7] != '/' || line[10] != ' ' || line[13] != ':')
        return std::nullopt;
    const std::string_view year = line.substr(0, 4);
    if (!IsDigits(year) || !TwoDigits(line.substr(5, 2)) || !TwoDigits(line.substr(8, 2)) ||
        !TwoDigits(line.substr(11, 2)) || !TwoDigits(line.substr(14, 2)))
        return std::nullopt;
    const UtcTime time{DigitsValue(year), DigitsValue(line.substr(5, 2)), DigitsValue(line.substr(8, 2)),
                       DigitsValue(line.substr(11, 2)), DigitsValue(line.substr(14, 2))};
    // The ranges alone would let 2017/02/29 through; IsRealDate refuses it. An hour of 24 is
    // refused as well.
    if (time.Year < 1900 || time.Month < 1 || time.Month > 12 || time.Day < 1 ||
        !IsRealDate(time.Year, time.Month, time.Day) || time.Hour > 23 || time.Minute > 59)
        return std::nullopt;
    return time;
}

UtcTime ObservationTime(const std::optional<UtcTime>& dateLine, const std::optional<GroupTime>& reportTime,
                        const UtcTime& now) {
    if (dateLine)
        return *dateLine;
    if (!reportTime)
        return now;
    // The report's day in this month, or the latest month before that has
    // such a day, so an observation never lies more than a day ahead.
    chr::year_month month = chr::year(now.Year) / chr::month(static_cast<unsigned>(now.Month));
    // The day of slack keeps a report that is slightly ahead of this machine's clock: at 07:50 on
    // the 29th, 290753Z still belongs to this month and not to the last.
    const auto latest = TimePoint(now) + chr::days(1);
    // Three months are enough, as no two neighbouring months both lack a given day up to 31. With
    // now at 3 July and a report from the 31st, 31 July lies too far ahead, June has no such day,
    // and 31 May is returned. Stepping back from January also lowers the year.
    for (int tries = 0; tries < 3; ++tries, month -= chr::months(1)) {
        const int year = static_cast<int>(month.year());
        const int m = static_cast<int>(static_cast<unsigned>(month.month()));
        if (!IsRealDate(year, m, reportTime->Day))
            continue;
        const UtcTime candidate{year, m, reportTime->Day, reportTime->Hour, reportTime->Minute};
        if (TimePoint(candidate) <= latest)
            return candidate;
    }
    return now;
}

std::string DateLine(const UtcTime& time) {
    static constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const auto point = TimePoint(time);
    const bool daylight = IsEasternDaylightTime(point, time.Year);
    // The shift can change the date and even the year: 2017.01.01 0300 UTC is Dec 31, 2016 - 10:00
    // PM EST. The local half of the line therefore uses these fields and the UTC half the original
    // ones.
    const UtcTime local =
        FromTimePoint(point + chr::hours(daylight ? kEasternDaylightOffset : kEasternStandardOffset));
    // Hours 0 and 12 both show as 12, told apart by AM and PM; 15 shows as 03.
    const int hour12 = local.Hour % 12 == 0 ? 12 : local.Hour % 12;
    return std::string(kMonths[static_cast<std::size_t>(local.Month - 1)]) + " " + Padded(local.Day, 2) +
           ", " + std::to_string(local.Year) + " - " + Padded(hour12, 2) + ":" + Padded(local.Minute, 2) +
           (local.Hour < 12 ? " AM " : " PM ") + (daylight ? "EDT" : "EST") + " / " +
           std::to_string(time.Year) + "." + Padded(time.Month, 2) + "." + Padded(time.Day, 2) + " " +
           Padded(time.Hour, 2) + Padded(time.Minute, 2) + " UTC";
}

int Cycle(const UtcTime& time) {
    // The remainder wraps the last quarter of the day: 23:50 gives 24 and so cycle 0, while 07:53
    // gives 8.
    return (time.Hour + (time.Minute >= 45 ? 1 : 0)) % 24;
}

UtcTime UtcNow() {
    return FromTimePoint(chr::floor<chr::minutes>(chr::system_clock::now()));
}

} // namespace nimbrel::metar
