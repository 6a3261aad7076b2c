#include "platform/qt/QtClock.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QLocale>

namespace nimbrel {

LocalDateTime QtClock::Now() const {
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()};
}

std::string QtClock::ShortDate(const LocalDateTime& when) const {
    return QLocale::system().toString(QDate(when.year, when.month, when.day), QLocale::ShortFormat).toStdString();
}

std::string QtClock::LongTime(const LocalDateTime& when) const {
    // The locale's long time format without its time-zone part.
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    format = format.trimmed();
    return QLocale::system().toString(QTime(when.hour, when.minute, when.second), format).toStdString();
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
