#include "platform/qt/QtClock.h"

#include <QDateTime>
#include <QElapsedTimer>

namespace nimbrel {

QString LongTimePattern(const QLocale& locale) {
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}

QtClock::QtClock(QLocale locale)
    : m_locale(std::move(locale)), m_longTimePattern(LongTimePattern(m_locale)) {}

LocalDateTime QtClock::Now() const {
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()};
}

std::string QtClock::ShortDate(const LocalDateTime& when) const {
    return m_locale.toString(QDate(when.year, when.month, when.day), QLocale::ShortFormat).toStdString();
}

std::string QtClock::LongTime(const LocalDateTime& when) const {
    return m_locale.toString(QTime(when.hour, when.minute, when.second), m_longTimePattern).toStdString();
}

std::uint64_t QtClock::TickMs() const {
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return static_cast<std::uint64_t>(timer.elapsed());
}

} // namespace nimbrel
