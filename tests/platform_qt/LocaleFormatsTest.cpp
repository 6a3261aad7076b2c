/*
 * Checks that a clock working from exported locale formats gives the same texts as Qt itself. The
 * formats are taken from a QLocale, written to a file, loaded again and given to
 * LocaleFormatClock, whose dates and times are compared with those of QtClock or QLocale. Further
 * tests replace the patterns to probe Qt's formatting rules, feed in impossible dates and times,
 * and cover the file: when it is replaced, when it is refused and how special characters survive
 * in it.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QTime>
#include <sys/stat.h>

#include "platform/LocaleFormatClock.h"
#include "platform/TextFile.h"
#include "platform/qt/LocaleFormatsExport.h"
#include "platform/qt/QtClock.h"
#include "tests/TestSupport.h"
#include "tests/platform_qt/QtTestApp.h"

namespace nimbrel::test {
namespace {

// Stored with the formats on export and compared on loading; a different text makes the file
// unusable.
constexpr const char* kEnvironment = "LANG=test;";

const char* const kLocales[] = {"C",     "en_US", "en_GB", "de_DE", "fr_FR", "ru_RU", "ja_JP",
                                "zh_CN", "ko_KR", "ar_EG", "fa_IR", "hi_IN", "he_IL", "el_GR"};

// Covers a leap day, both ends of a year and single digits that may need padding, plus midnight,
// noon, 13:00 and 0:30, where 12-hour clocks are easy to get wrong.
const LocalDateTime kMoments[] = {
    {2024, 1, 1, 0, 0, 0},    {2024, 2, 29, 12, 0, 0},  {2023, 12, 31, 9, 5, 7},
    {1999, 7, 4, 23, 59, 59}, {2000, 10, 15, 13, 0, 1}, {2026, 5, 3, 0, 30, 0},
};

class LocaleFormatsTest : public ::testing::TestWithParam<const char*> {
  protected:
    LocaleFormatsTest() { EnsureQtApp(); }
    // Must stay before file, which is built from it; members are initialised in the order they are
    // declared.
    TempDir dir;
    std::filesystem::path file = dir / "locale-formats";
};

// The locale's formats go through the file and come back as the same texts
// QtClock makes, native digits, names and AM/PM texts included.
TEST_P(LocaleFormatsTest, ExportedFormatsGiveQtClocksTexts) {
    const QLocale locale(QString::fromLatin1(GetParam()));
    ASSERT_TRUE(ExportLocaleFormats(locale, file, kEnvironment));
    const auto formats = LoadLocaleFormats(file, kEnvironment);
    // Ends the test here when loading fails, because the result is dereferenced next.
    ASSERT_TRUE(formats);
    const LocaleFormatClock own(*formats);
    const QtClock qt(locale);
    for (const LocalDateTime& when : kMoments) {
        EXPECT_EQ(own.ShortDate(when), qt.ShortDate(when))
            << when.year << "-" << when.month << "-" << when.day;
        EXPECT_EQ(own.LongTime(when), qt.LongTime(when))
            << when.hour << ":" << when.minute << ":" << when.second;
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, LocaleFormatsTest, ::testing::ValuesIn(kLocales));

// Qt's pattern rules beyond what the locales' own patterns use: repeat
// counts, quoting, 12-hour clocks and AM/PM letter cases.
TEST(LocaleFormatClockPatterns, FollowQtsRules) {
    EnsureQtApp();
    // Includes runs longer than any field, such as "ddddd", a doubled quote for a literal one, and
    // a quote left open. The last pattern puts time letters into a date, just as the last time
    // pattern holds date letters, to check that they are treated as Qt treats them.
    const char* const datePatterns[] = {"d dd ddd dddd ddddd", "M MM MMM MMMM MMMMM", "y yy yyy yyyy yyyyyy",
                                        "'d''M' ''y'' 'open", "h:mm AP d.M."};
    const char* const timePatterns[] = {"h hh hhh H HH HHH m mm mmm s ss sss",
                                        "z zz zzz zzzz",
                                        "h AP",
                                        "hh a",
                                        "H ap",
                                        "h aP Ap A",
                                        "h 'a' '' 'it''s' 'open",
                                        "d.M.yy h:mm"};
    for (const char* name : {"en_US", "el_GR", "ar_EG"}) {
        const QLocale locale(QString::fromLatin1(name));
        // Names, digits and AM/PM texts come from the locale; the loops below exchange only the
        // pattern and build a new clock from it.
        LocaleFormats formats = LocaleFormatsOf(locale, locale, kEnvironment);
        for (const char* pattern : datePatterns) {
            formats.ShortDatePattern = pattern;
            const LocaleFormatClock own(formats);
            // Mixes one- and two-digit days and months; in 2005 a two-digit year needs its leading
            // zero.
            for (const QDate date : {QDate(2024, 2, 9), QDate(2023, 11, 26), QDate(2005, 1, 1)})
                EXPECT_EQ(own.ShortDate({date.year(), date.month(), date.day()}),
                          locale.toString(date, QString::fromLatin1(pattern)).toStdString())
                    << name << " " << pattern;
        }
        for (const char* pattern : timePatterns) {
            formats.LongTimePattern = pattern;
            const LocaleFormatClock own(formats);
            // In a 12-hour clock the hours 0 and 12 both show as 12 and 23 shows as 11; 11:59:59
            // is the last second of AM.
            for (const QTime time : {QTime(0, 0, 0), QTime(12, 5, 7), QTime(11, 59, 59), QTime(23, 0, 9)})
                EXPECT_EQ(own.LongTime({2024, 1, 1, time.hour(), time.minute(), time.second()}),
                          locale.toString(time, QString::fromLatin1(pattern)).toStdString())
                    << name << " " << pattern;
        }
    }
}

// The long time shows no zone, and nothing of the zone's field stays behind.
TEST(LongTimePattern, LeavesOutTheZoneAndItsBrackets) {
    EnsureQtApp();
    for (const char* name : kLocales) {
        const QString pattern = LongTimePattern(QLocale(QString::fromLatin1(name)));
        // Dropping just the letter from a pattern such as "h:mm:ss (t)" would leave empty brackets
        // behind.
        EXPECT_FALSE(pattern.contains(QStringLiteral("()"))) << name << " " << pattern.toStdString();
        EXPECT_FALSE(pattern.contains(QLatin1Char('t'))) << name << " " << pattern.toStdString();
        // A zone at either end would otherwise leave the space that set it apart.
        EXPECT_EQ(pattern, pattern.trimmed()) << name;
    }
    EXPECT_EQ(LongTimePattern(QLocale(QStringLiteral("en_US"))), QStringLiteral("h:mm:ss AP"));
}

TEST(LocaleFormatClockPatterns, InvalidDatesAndTimesGiveEmptyTextsAsInQt) {
    EnsureQtApp();
    const QLocale locale("en_US");
    const LocaleFormatClock own(LocaleFormatsOf(locale, locale, kEnvironment));
    const QtClock qt(locale);
    // Both halves of each value are impossible: 29 February 2023 at hour 24, month 13 at minute
    // 60, year 0 at second 60, and 31 April at hour -1.
    for (const LocalDateTime& when :
         {LocalDateTime{2023, 2, 29, 24, 0, 0}, LocalDateTime{2024, 13, 1, 23, 60, 0},
          LocalDateTime{0, 1, 1, 12, 0, 60}, LocalDateTime{2024, 4, 31, -1, 0, 0}}) {
        EXPECT_EQ(own.ShortDate(when), qt.ShortDate(when));
        EXPECT_EQ(own.LongTime(when), qt.LongTime(when));
        // Comparing with Qt alone would also pass if both clocks gave the same nonempty text.
        EXPECT_EQ(own.ShortDate(when), "");
    }
}

// Tells a replaced file from one left alone, as a new file put in its place has another inode.
// Gives 0 when the file cannot be examined.
ino_t InodeOf(const std::filesystem::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
}

TEST(LocaleFormatsFile, IsReplacedOnlyWhenItsContentChanges) {
    EnsureQtApp();
    TempDir dir;
    const auto file = dir / "locale-formats";
    ASSERT_TRUE(ExportLocaleFormats(QLocale("de_DE"), file, kEnvironment));
    const ino_t first = InodeOf(file);
    ASSERT_TRUE(ExportLocaleFormats(QLocale("de_DE"), file, kEnvironment));
    // The same formats again must leave the existing file in place.
    EXPECT_EQ(InodeOf(file), first);
    ASSERT_TRUE(ExportLocaleFormats(QLocale("ru_RU"), file, kEnvironment));
    EXPECT_NE(InodeOf(file), first);
    // Index 1 is February, as months count from 0. The Russian name is in the genitive, the form
    // used beside a day number.
    EXPECT_EQ(LoadLocaleFormats(file, kEnvironment)->LongMonthNames[1], "февраля");
}

// A file from another environment, a damaged one or none at all is not used.
TEST(LocaleFormatsFile, IsUsedOnlyWhenCompleteAndFromTheSameEnvironment) {
    EnsureQtApp();
    TempDir dir;
    const auto file = dir / "locale-formats";
    // Nothing has been exported yet, so this is the case of the absent file.
    EXPECT_FALSE(LoadLocaleFormats(file, kEnvironment));
    ASSERT_TRUE(ExportLocaleFormats(QLocale("en_US"), file, kEnvironment));
    EXPECT_FALSE(LoadLocaleFormats(file, "LANG=other;"));
    const std::string text = ReadFileBytes(file);
    // The undamaged text must parse; otherwise the refusals below would prove nothing about the
    // damage.
    ASSERT_TRUE(ParseLocaleFormats(text));

    // Changes the first occurrence in a copy. If the text is not found, replace throws, so a
    // changed file format fails the test instead of leaving a case undamaged.
    const auto replaced = [&text](const std::string& from, const std::string& to) {
        std::string changed = text;
        changed.replace(changed.find(from), from.size(), to);
        return changed;
    };
    // Each entry spoils the valid text in one way, so a refusal can be traced to that one rule.
    const std::string damaged[] = {
        text.substr(0, text.size() - 1),            // last line cut short
        text.substr(0, text.find("month-long-1=")), // fields missing
        replaced("nimbrel-locale-formats 1", "nimbrel-locale-formats 2"),
        replaced("date-zero-digit=0", "date-zero-digit=01"),   // not one digit
        replaced("time-zero-digit=0", "time-zero-digit=\xD9"), // not UTF-8
        replaced("am-upper=AM", "am-upper=A\\xM"),             // unknown escape
        text + "am-upper=AM\n",                                // field repeated
        text + "no-such-field=1\n",
    };
    for (const std::string& bad : damaged)
        EXPECT_FALSE(ParseLocaleFormats(bad)) << bad;
}

TEST(LocaleFormatsFile, KeepsLineBreaksAndBackslashesInTexts) {
    LocaleFormats formats;
    // A zero digit has to be exactly one digit, so both are filled in before the round trip.
    formats.DateZeroDigit = formats.TimeZeroDigit = "0";
    // Raw line breaks would split the entry in a file that holds one field per line, so they have
    // to be escaped, and the backslash too.
    formats.ShortDatePattern = "d\\M\nyy\r";
    // A backslash followed by the letter n, two characters, which must not come back as a line
    // break.
    formats.AmUpper = "\\n";
    const auto back = ParseLocaleFormats(SerializeLocaleFormats(formats));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, formats);
}

} // namespace
} // namespace nimbrel::test
