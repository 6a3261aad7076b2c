/*
 * Reads local time and formats dates and times by the process's C locale, going through std::tm in
 * both directions. TickMs uses the steady clock instead, so its values suit measuring spans and
 * not telling the time.
 */
#include "platform/SystemClock.h"

#include <chrono>
#include <ctime>

namespace nimbrel {
namespace {

// std::tm counts years from 1900 and months from 0: March 2024 becomes 124 and 2.
std::tm TmOf(const LocalDateTime& when) {
    std::tm tm{};
    tm.tm_year = when.year - 1900;
    tm.tm_mon = when.month - 1;
    tm.tm_mday = when.day;
    tm.tm_hour = when.hour;
    tm.tm_min = when.minute;
    tm.tm_sec = when.second;
    // -1 lets mktime work out whether daylight saving time applies.
    tm.tm_isdst = -1;
    std::mktime(&tm); // fills in the weekday for formats that name it
    return tm;
}

std::string Formatted(const LocalDateTime& when, const char* format) {
    const std::tm tm = TmOf(when);
    char text[128];
    // strftime answers 0 when the text does not fit, which gives an empty string.
    const std::size_t n = std::strftime(text, sizeof text, format, &tm);
    return std::string(text, n);
}

} // namespace

LocalDateTime SystemClock::Now() const {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&seconds, &tm);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,          tm.tm_hour,
            tm.tm_min,         tm.tm_sec,     static_cast<int>(ms)};
}

std::string SystemClock::ShortDate(const LocalDateTime& when) const {
    return Formatted(when, "%x");
}

std::string SystemClock::LongTime(const LocalDateTime& when) const {
    return Formatted(when, "%X");
}

std::uint64_t SystemClock::TickMs() const {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace nimbrel
