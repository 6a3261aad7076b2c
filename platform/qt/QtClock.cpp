/*
 * Formats dates and times through a QLocale and reads the current time and a millisecond tick from
 * Qt. The long time pattern is stripped of its zone once, at construction, and then reused for
 * each time.
 */
#include "platform/qt/QtClock.h"

#include <QDateTime>
#include <QElapsedTimer>

namespace nimbrel {

QString LongTimePattern(const QLocale& locale) {
    // Every unquoted 't' is the zone; a 't' in quoted text stays.
    QString format;
    bool quoted = false;
    for (const QChar c : locale.timeFormat(QLocale::LongFormat)) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (quoted || c != QLatin1Char('t'))
            format += c;
    }
    // Brackets the zone stood in would stay behind empty, as "H:mm:ss ()".
    format.remove(QStringLiteral("()"));
    // A zone taken from the middle leaves two spaces: "H:mm t AP" becomes "H:mm  AP" and then
    // "H:mm AP".
    format.replace(QStringLiteral("  "), QStringLiteral(" "));
    return format.trimmed();
}

// The pattern is read from the member because the parameter has been moved from; m_locale must
// therefore stay declared before m_longTimePattern.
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
    // All clocks share this timer, which starts at the first call, so only differences between
    // ticks mean anything.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return static_cast<std::uint64_t>(timer.elapsed());
}

} // namespace nimbrel
