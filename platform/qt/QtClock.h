#pragma once

#include <QLocale>
#include <QString>

#include "core/Clock.h"

namespace nimbrel {

// The locale's long time format without its time-zone part, as QtClock
// formats times.
QString LongTimePattern(const QLocale& locale);

// The system clock with a locale's formats for dates and times, by default
// the user's.
class QtClock final : public Clock {
  public:
    explicit QtClock(QLocale locale = QLocale::system());

    LocalDateTime Now() const override;
    std::string ShortDate(const LocalDateTime& when) const override;
    std::string LongTime(const LocalDateTime& when) const override;
    std::uint64_t TickMs() const override;

  private:
    QLocale m_locale;
    QString m_longTimePattern;
};

} // namespace nimbrel
