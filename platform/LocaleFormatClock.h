#pragma once

#include <array>
#include <string>

#include "core/Clock.h"
#include "platform/LocaleFormats.h"
#include "platform/SystemClock.h"

namespace nimbrel {

// The system clock with dates and times formatted from a Qt export of the
// user's locale (LocaleFormats), the same text as QtClock gives, for
// programs that do without Qt. Patterns follow Qt's date and time format
// rules.
class LocaleFormatClock final : public Clock {
  public:
    // Throws std::invalid_argument when a zero digit is not one character.
    explicit LocaleFormatClock(LocaleFormats formats);

    LocalDateTime Now() const override;
    std::string ShortDate(const LocalDateTime& when) const override;
    std::string LongTime(const LocalDateTime& when) const override;
    std::uint64_t TickMs() const override;

  private:
    LocaleFormats m_formats;
    std::array<std::string, 10> m_dateDigits;
    std::array<std::string, 10> m_timeDigits;
    SystemClock m_system;
};

} // namespace nimbrel
