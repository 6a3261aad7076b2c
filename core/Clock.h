#pragma once

#include <cstdint>
#include <string>

namespace nimbrel {

struct LocalDateTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// Wall clock, user's date and time formats and a steady millisecond tick.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual LocalDateTime Now() const = 0;
    virtual std::string ShortDate(const LocalDateTime& when) const = 0;
    virtual std::string LongTime(const LocalDateTime& when) const = 0;
    virtual std::uint64_t TickMs() const = 0;

    std::string Today() const { return ShortDate(Now()); }
};

} // namespace nimbrel
