#pragma once

#include "core/Clock.h"

namespace nimbrel {

// The system clock with the C library's date and time formats of the
// LC_TIME locale, for programs that do without Qt.
class SystemClock final : public Clock {
  public:
    LocalDateTime Now() const override;
    std::string ShortDate(const LocalDateTime& when) const override;
    std::string LongTime(const LocalDateTime& when) const override;
    std::uint64_t TickMs() const override;
};

} // namespace nimbrel
