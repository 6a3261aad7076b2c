#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace nimbrel {

// What formatting a short date and a long time in the user's locale needs,
// as Qt exports it once, so that a program without Qt formats them the same.
// Texts are UTF-8.
struct LocaleFormats {
    std::string Environment; // LocaleEnvironment() of the exporting process
    std::string ShortDatePattern;
    std::string LongTimePattern; // without its time-zone part
    // The digit zero of each part: dates are formatted in the LC_TIME
    // locale, times with the digits of the LC_NUMERIC one.
    std::string DateZeroDigit;
    std::string TimeZeroDigit;
    std::array<std::string, 12> LongMonthNames;
    std::array<std::string, 12> ShortMonthNames;
    std::array<std::string, 7> LongDayNames; // Monday first
    std::array<std::string, 7> ShortDayNames;
    // The locale's AM and PM texts as they stand, in upper and in lower case.
    std::string AmText, AmUpper, AmLower;
    std::string PmText, PmUpper, PmLower;

    bool operator==(const LocaleFormats&) const = default;
};

// The locale variables that decide the formats, as this process sees them.
std::string LocaleEnvironment();

// A small line format: a header, then one "name=value" line per field.
std::string SerializeLocaleFormats(const LocaleFormats& formats);
// nullopt when the text is not a complete export of this version.
std::optional<LocaleFormats> ParseLocaleFormats(std::string_view text);

// The code point of a text that holds exactly one, in valid UTF-8.
std::optional<char32_t> SingleCodePoint(std::string_view utf8);

// Where the user's formats are kept: a file in the cache folder (TempFolder).
std::filesystem::path LocaleFormatsFile();

// An export is a few kilobytes; a larger file is none of ours.
inline constexpr std::uintmax_t kLocaleFormatsMaxBytes = 64 * 1024;

// The exported formats when the file holds a complete export made under
// `environment`; nullopt otherwise (missing, stale or damaged file).
std::optional<LocaleFormats> LoadLocaleFormats(const std::filesystem::path& file,
                                               std::string_view environment);

} // namespace nimbrel
