#pragma once

#include "core/Clock.h"

namespace nimbrel {

// The system clock with the user's locale formats for dates and times.
class QtClock final : public Clock {
public:
    LocalDateTime Now() const override;
    std::string ShortDate(const LocalDateTime& when) const override;
    std::string LongTime(const LocalDateTime& when) const override;
    std::uint64_t TickMs() const override;
};

} // namespace nimbrel
