#include "platform/LocaleFormatClock.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "platform/TextFile.h"

namespace nimbrel {
namespace {

using Digits = std::array<std::string, 10>;

Digits DigitsFrom(std::string_view zeroDigit) {
    const auto zero = SingleCodePoint(zeroDigit);
    if (!zero)
        throw std::invalid_argument("The locale's zero digit is not one character");
    Digits digits;
    for (char32_t i = 0; i < 10; ++i)
        AppendUtf8(digits[i], *zero + i);
    return digits;
}

enum class Part { Date, Time };

// One date or time being formatted in one part's pattern.
struct Formatting {
    const LocaleFormats& formats;
    const Digits& digits;
    Part part;
    const LocalDateTime& when;
    bool twelveHour;
};

// The number with at least `width` digits in the locale's digits; a minus
// sign before the digits of a negative one.
std::string Number(int value, int width, const Digits& digits) {
    std::string ascii = std::to_string(std::abs(value));
    if (static_cast<int>(ascii.size()) < width)
        ascii.insert(0, static_cast<std::size_t>(width) - ascii.size(), '0');
    std::string out = value < 0 ? "-" : "";
    for (const char c : ascii)
        out += digits[static_cast<std::size_t>(c - '0')];
    return out;
}

std::chrono::year_month_day DateOf(const LocalDateTime& when) {
    using namespace std::chrono;
    return {year{when.year}, month{static_cast<unsigned>(when.month)}, day{static_cast<unsigned>(when.day)}};
}

// As Qt has it: no year 0, and no leap second.
bool IsValidDate(const LocalDateTime& when) {
    return when.year != 0 && DateOf(when).ok();
}

bool IsValidTime(const LocalDateTime& when) {
    return when.hour >= 0 && when.hour < 24 && when.minute >= 0 && when.minute < 60 && when.second >= 0 &&
           when.second < 60;
}

int IsoWeekday(const LocalDateTime& when) {
    using namespace std::chrono;
    return static_cast<int>(weekday{sys_days{DateOf(when)}}.iso_encoding());
}

std::size_t RepeatCount(std::string_view pattern) {
    const auto other = pattern.find_first_not_of(pattern[0]);
    return other == std::string_view::npos ? pattern.size() : other;
}

// Whether the pattern has an AM/PM field outside quoted text, which makes
// 'h' count hours from 1 to 12.
bool HasUnquotedAmPm(std::string_view pattern) {
    bool quoted = false;
    for (const char c : pattern) {
        if (c == '\'')
            quoted = !quoted; // a doubled quote toggles twice: no change
        else if (!quoted && (c == 'a' || c == 'A'))
            return true;
    }
    return false;
}

// Day or month: 1 or 2 digits, or the short or long name.
std::size_t AppendDayOrMonth(std::string& out, std::size_t repeat, int number, const std::string& shortName,
                             const std::string& longName, const Digits& digits) {
    repeat = std::min<std::size_t>(repeat, 4);
    if (repeat <= 2)
        out += Number(number, static_cast<int>(repeat), digits);
    else
        out += repeat == 3 ? shortName : longName;
    return repeat;
}

std::size_t AppendYear(std::string& out, std::size_t repeat, const Formatting& f) {
    if (repeat >= 4) {
        out += Number(f.when.year, 4, f.digits);
        return 4;
    }
    if (repeat >= 2) {
        const int twoDigits = std::abs(f.when.year) % 100;
        out += Number(f.when.year < 0 ? -twoDigits : twoDigits, 2, f.digits);
        return 2;
    }
    out += 'y';
    return 1;
}

std::size_t AppendDateField(std::string& out, std::string_view rest, const Formatting& f) {
    const std::size_t repeat = RepeatCount(rest);
    const LocaleFormats& names = f.formats;
    switch (rest[0]) {
    case 'd': {
        const auto weekday = static_cast<std::size_t>(IsoWeekday(f.when) - 1);
        return AppendDayOrMonth(out, repeat, f.when.day, names.ShortDayNames[weekday],
                                names.LongDayNames[weekday], f.digits);
    }
    case 'M': {
        const auto month = static_cast<std::size_t>(f.when.month - 1);
        return AppendDayOrMonth(out, repeat, f.when.month, names.ShortMonthNames[month],
                                names.LongMonthNames[month], f.digits);
    }
    case 'y':
        return AppendYear(out, repeat, f);
    default:
        out += rest[0];
        return 1;
    }
}

std::size_t AppendTwoDigitField(std::string& out, std::size_t repeat, int value, const Digits& digits) {
    repeat = std::min<std::size_t>(repeat, 2);
    out += Number(value, static_cast<int>(repeat), digits);
    return repeat;
}

// "zzz" is three digits; a lone 'z' drops the trailing zeros, down to one digit.
std::size_t AppendMilliseconds(std::string& out, std::size_t repeat, const Formatting& f) {
    std::string ascii = std::to_string(f.when.millisecond);
    ascii.insert(0, 3 - std::min<std::size_t>(ascii.size(), 3), '0');
    if (repeat < 3) {
        ascii.erase(std::max<std::size_t>(ascii.find_last_not_of('0') + 1, 1));
        repeat = 1;
    } else {
        repeat = 3;
    }
    for (const char c : ascii)
        out += f.digits[static_cast<std::size_t>(c - '0')];
    return repeat;
}

// "a" and "ap" give the text in lower case, "A" and "AP" in upper case, the
// mixed "aP" and "Ap" as the locale writes it.
std::size_t AppendAmPm(std::string& out, std::string_view rest, const Formatting& f) {
    const bool pair = rest.size() > 1 && (rest[1] == 'p' || rest[1] == 'P');
    const bool lower = rest[0] == 'a' && (!pair || rest[1] == 'p');
    const bool upper = rest[0] == 'A' && (!pair || rest[1] == 'P');
    const LocaleFormats& t = f.formats;
    if (f.when.hour < 12)
        out += lower ? t.AmLower : upper ? t.AmUpper : t.AmText;
    else
        out += lower ? t.PmLower : upper ? t.PmUpper : t.PmText;
    return pair ? 2 : 1;
}

std::size_t AppendTimeField(std::string& out, std::string_view rest, const Formatting& f) {
    const std::size_t repeat = RepeatCount(rest);
    const int hour = f.when.hour;
    switch (rest[0]) {
    case 'h':
        return AppendTwoDigitField(out, repeat, f.twelveHour ? (hour + 11) % 12 + 1 : hour, f.digits);
    case 'H':
        return AppendTwoDigitField(out, repeat, hour, f.digits);
    case 'm':
        return AppendTwoDigitField(out, repeat, f.when.minute, f.digits);
    case 's':
        return AppendTwoDigitField(out, repeat, f.when.second, f.digits);
    case 'z':
        return AppendMilliseconds(out, repeat, f);
    case 'a':
    case 'A':
        return AppendAmPm(out, rest, f);
    default:
        out += rest[0];
        return 1;
    }
}

// Fields are letters outside quoted text; a date pattern knows only the date
// letters and a time pattern only the time letters, the others stand as
// they are. Two quotes in a row are one literal quote, inside quoted text
// or outside; a quote left open runs to the end.
std::string FormatPattern(std::string_view pattern, const Formatting& f) {
    std::string out;
    bool quoted = false;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const std::string_view rest = pattern.substr(i);
        if (rest[0] == '\'') {
            const bool doubled = rest.size() > 1 && rest[1] == '\'';
            if (doubled)
                out += '\'';
            else
                quoted = !quoted;
            i += doubled ? 2 : 1;
        } else if (quoted) {
            out += rest[0];
            ++i;
        } else {
            i += f.part == Part::Date ? AppendDateField(out, rest, f) : AppendTimeField(out, rest, f);
        }
    }
    return out;
}

} // namespace

LocaleFormatClock::LocaleFormatClock(LocaleFormats formats)
    : m_formats(std::move(formats)), m_dateDigits(DigitsFrom(m_formats.DateZeroDigit)),
      m_timeDigits(DigitsFrom(m_formats.TimeZeroDigit)) {}

LocalDateTime LocaleFormatClock::Now() const {
    return m_system.Now();
}

// An invalid date or time gives an empty text, as in Qt.
std::string LocaleFormatClock::ShortDate(const LocalDateTime& when) const {
    const LocalDateTime date{when.year, when.month, when.day};
    if (!IsValidDate(date))
        return {};
    return FormatPattern(m_formats.ShortDatePattern, {m_formats, m_dateDigits, Part::Date, date, false});
}

std::string LocaleFormatClock::LongTime(const LocalDateTime& when) const {
    const LocalDateTime time{1970, 1, 1, when.hour, when.minute, when.second};
    if (!IsValidTime(time))
        return {};
    const std::string_view pattern = m_formats.LongTimePattern;
    return FormatPattern(pattern, {m_formats, m_timeDigits, Part::Time, time, HasUnquotedAmPm(pattern)});
}

std::uint64_t LocaleFormatClock::TickMs() const {
    return m_system.TickMs();
}

} // namespace nimbrel
