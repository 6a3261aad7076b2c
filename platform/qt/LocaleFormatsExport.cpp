/*
 * Collects a locale's date and time patterns, names and digits from Qt and stores them as text
 * that LocaleFormatClock can format from. Before new text is written, both clocks format the same
 * sample dates and times, and one difference is enough to refuse the export. The system variant
 * picks the locale for the date digits from the environment and turns exceptions into a false
 * result.
 */
#include "platform/qt/LocaleFormatsExport.h"

#include <QDate>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "platform/FileReplacement.h"
#include "platform/LocaleFormatClock.h"
#include "platform/TextFile.h"
#include "platform/qt/QtClock.h"

namespace nimbrel {
namespace {

std::string Utf8(const QString& text) {
    return text.toStdString();
}

// The dates and times a check formats both ways: every day of a leap year
// (each month and weekday name), years whose digits differ, and every hour
// with minutes and seconds of one and two digits.
std::vector<LocalDateTime> SampleDates() {
    // 366 days of 2024 and five year ends make 371 samples.
    std::vector<LocalDateTime> dates;
    for (QDate day(2024, 1, 1); day.year() == 2024; day = day.addDays(1))
        dates.push_back({day.year(), day.month(), day.day()});
    for (const int year : {1999, 2000, 2009, 2010, 2087})
        dates.push_back({year, 12, 31});
    return dates;
}

std::vector<LocalDateTime> SampleTimes() {
    // Four minute and second pairs for each of 24 hours make 96 samples.
    std::vector<LocalDateTime> times;
    for (int hour = 0; hour < 24; ++hour)
        for (const auto& [minute, second] : {std::pair{0, 0}, {5, 7}, {30, 0}, {59, 59}})
            times.push_back({2024, 1, 1, hour, minute, second});
    return times;
}

bool Reproduces(const QtClock& qt, const LocaleFormats& formats) {
    const LocaleFormatClock own(formats);
    for (const LocalDateTime& date : SampleDates())
        if (own.ShortDate(date) != qt.ShortDate(date))
            return false;
    for (const LocalDateTime& time : SampleTimes())
        if (own.LongTime(time) != qt.LongTime(time))
            return false;
    return true;
}

std::string FileText(const std::filesystem::path& file) {
    try {
        return ReadRegularFile(file, kLocaleFormatsMaxBytes);
    } catch (const std::runtime_error&) {
        return {}; // none yet, or one to replace
    }
}

// True means the file already held this text or has just been given it; false means the samples
// differed. A failed write leaves as an exception.
bool Export(const QLocale& locale, const QLocale& dateLocale, std::string environment,
            const std::filesystem::path& file) {
    const LocaleFormats formats = LocaleFormatsOf(locale, dateLocale, std::move(environment));
    const std::string text = SerializeLocaleFormats(formats);
    // Comparing first spares an unchanged file both the rewrite and the formatting of all samples.
    if (FileText(file) == text)
        return true;
    if (!Reproduces(QtClock(locale), formats)) {
        std::error_code ignored; // absent already is the aim
        std::filesystem::remove(file, ignored);
        return false;
    }
    WriteFileAtomic(file, text);
    return true;
}

// The locale Qt formats the system's dates in: the one LC_TIME names, as
// LC_ALL overrides it and LANG stands in for it.
QLocale SystemDateLocale() {
    // An empty variable counts as unset: with LC_ALL empty and LC_TIME=de_DE.UTF-8, the German
    // locale is taken whatever LANG says.
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"})
        if (const char* value = std::getenv(name); value && *value)
            return QLocale(QString::fromLocal8Bit(value));
    return QLocale::c();
}

} // namespace

LocaleFormats LocaleFormatsOf(const QLocale& locale, const QLocale& dateLocale, std::string environment) {
    LocaleFormats f;
    f.Environment = std::move(environment);
    f.ShortDatePattern = Utf8(locale.dateFormat(QLocale::ShortFormat));
    f.LongTimePattern = Utf8(LongTimePattern(locale));
    // Only this digit comes from the date locale; patterns, names and the time's digits come from
    // the main one.
    f.DateZeroDigit = Utf8(dateLocale.zeroDigit());
    f.TimeZeroDigit = Utf8(locale.zeroDigit());
    for (int month = 1; month <= 12; ++month) {
        f.LongMonthNames[month - 1] = Utf8(locale.monthName(month, QLocale::LongFormat));
        f.ShortMonthNames[month - 1] = Utf8(locale.monthName(month, QLocale::ShortFormat));
    }
    // Qt counts weekdays from 1 for Monday, so index 0 holds Monday, as index 0 above holds
    // January.
    for (int day = 1; day <= 7; ++day) {
        f.LongDayNames[day - 1] = Utf8(locale.dayName(day, QLocale::LongFormat));
        f.ShortDayNames[day - 1] = Utf8(locale.dayName(day, QLocale::ShortFormat));
    }
    f.AmText = Utf8(locale.amText());
    f.PmText = Utf8(locale.pmText());
    // Both cases are worked out here by QString, whose mapping also covers letters outside ASCII.
    f.AmUpper = Utf8(locale.amText().toUpper());
    f.AmLower = Utf8(locale.amText().toLower());
    f.PmUpper = Utf8(locale.pmText().toUpper());
    f.PmLower = Utf8(locale.pmText().toLower());
    return f;
}

bool ExportLocaleFormats(const QLocale& locale, const std::filesystem::path& file, std::string environment) {
    return Export(locale, locale, std::move(environment), file);
}

bool ExportSystemLocaleFormats() noexcept {
    // An exception leaving a noexcept function would end the program, so it becomes a plain false
    // here.
    try {
        return Export(QLocale::system(), SystemDateLocale(), LocaleEnvironment(), LocaleFormatsFile());
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace nimbrel
