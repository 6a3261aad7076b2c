#include "platform/LocaleFormats.h"

#include <cstdlib>
#include <map>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/Text.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

namespace nimbrel {
namespace {

// Parsing compares the whole first line with this text, so changing it makes existing exports
// unreadable and they count as absent.
constexpr std::string_view kHeader = "nimbrel-locale-formats 1";

// The variables Qt reads for the system locale's date and time formats and
// its digits; LC_ALL overrides the others, LANG is the fallback.
constexpr std::array<const char*, 4> kLocaleVariables{"LC_ALL", "LC_TIME", "LC_NUMERIC", "LANG"};

// The pointers lead into f, which must outlive the list and stay where it is. A const struct
// yields pointers to const strings for writing, a mutable one yields pointers that parsing fills.
// A field added here is written and also required when reading, so older exports then fail to
// parse.
template <typename Formats> auto NamedFields(Formats& f) {
    using Text = std::conditional_t<std::is_const_v<Formats>, const std::string, std::string>;
    std::vector<std::pair<std::string, Text*>> fields{
        {"environment", &f.Environment},
        {"short-date", &f.ShortDatePattern},
        {"long-time", &f.LongTimePattern},
        {"date-zero-digit", &f.DateZeroDigit},
        {"time-zero-digit", &f.TimeZeroDigit},
        {"am", &f.AmText},
        {"am-upper", &f.AmUpper},
        {"am-lower", &f.AmLower},
        {"pm", &f.PmText},
        {"pm-upper", &f.PmUpper},
        {"pm-lower", &f.PmLower},
    };
    // Numbers the entries from 1: the twelve long month names become "month-long-1" to
    // "month-long-12".
    const auto addAll = [&fields](const std::string& name, auto& texts) {
        for (std::size_t i = 0; i < texts.size(); ++i)
            fields.emplace_back(name + "-" + std::to_string(i + 1), &texts[i]);
    };
    addAll("month-long", f.LongMonthNames);
    addAll("month-short", f.ShortMonthNames);
    addAll("day-long", f.LongDayNames);
    addAll("day-short", f.ShortDayNames);
    return fields;
}

// Values stay on one line: a backslash, CR and LF are escaped. The set-up
// record of the mail clients (mailclients/ConfigEditsText.cpp) escapes by other
// rules on purpose: its fields are separated by tabs, so it escapes those
// too, and it reads a damaged escape as the character itself, where a
// damaged export here counts as none, so the helper exports it again.
std::string EscapedFormatValue(std::string_view value) {
    return BackslashEscaped(value, "\\\n\r");
}

// Nothing when an escape is unknown or cut short.
std::optional<std::string> UnescapedFormatValue(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            out += value[i];
            continue;
        }
        if (++i == value.size())
            return std::nullopt;
        switch (value[i]) {
        case '\\':
            out += '\\';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

// The lines after the header as name and unescaped value; nullopt on any
// malformed or repeated line.
std::optional<std::map<std::string, std::string, std::less<>>> ValuesOf(std::string_view text) {
    std::map<std::string, std::string, std::less<>> values;
    std::size_t start = 0;
    bool header = true;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            return std::nullopt; // cut short
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (std::exchange(header, false)) {
            if (line != kHeader)
                return std::nullopt;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return std::nullopt;
        auto value = UnescapedFormatValue(line.substr(equals + 1));
        if (!value || !values.emplace(std::string(line.substr(0, equals)), std::move(*value)).second)
            return std::nullopt;
    }
    return values;
}

} // namespace

std::optional<char32_t> SingleCodePoint(std::string_view utf8) {
    if (utf8.empty())
        return std::nullopt;
    const auto lead = static_cast<unsigned char>(utf8[0]);
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 0;
    // The lead byte announces the length; a text longer or shorter than that isn't exactly one
    // character.
    if (length == 0 || utf8.size() != length)
        return std::nullopt;
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for two, three or four
    // bytes. For D9 A0, 0xD9 gives 0x19, shifted by six 0x640, and with 0x20 from the second byte
    // the result is U+0660.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(utf8[i]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        code = (code << 6) | (next & 0x3F);
    }
    // Indexed by length: the smallest code that needs that many bytes. C0 80 decodes to 0, below
    // 0x80, and is refused as an overlong form; surrogates and codes above 0x10FFFF are refused
    // too.
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return std::nullopt;
    return code;
}

// An unset variable and an empty one give the same key. With only LANG=C set it is
// "LC_ALL=;LC_TIME=;LC_NUMERIC=;LANG=C;". The order of the variables is part of the key, so
// changing it makes stored exports stale.
std::string LocaleEnvironment() {
    std::string key;
    for (const char* name : kLocaleVariables) {
        const char* value = std::getenv(name);
        key += std::string(name) + "=" + (value ? value : "") + ";";
    }
    return key;
}

std::string SerializeLocaleFormats(const LocaleFormats& formats) {
    std::string text = std::string(kHeader) + "\n";
    for (const auto& [name, value] : NamedFields(formats))
        text += name + "=" + EscapedFormatValue(*value) + "\n";
    return text;
}

std::optional<LocaleFormats> ParseLocaleFormats(std::string_view text) {
    const auto values = ValuesOf(text);
    LocaleFormats formats;
    const auto fields = NamedFields(formats);
    // Equal counts, together with finding each expected name below, rule out unknown names as well
    // as absent ones.
    if (!values || values->size() != fields.size())
        return std::nullopt;
    for (const auto& [name, value] : fields) {
        const auto found = values->find(name);
        if (found == values->end())
            return std::nullopt;
        *value = found->second;
    }
    // LocaleFormatClock's constructor throws on a zero digit that isn't one character; checking
    // here turns such an export into nullopt first.
    if (!SingleCodePoint(formats.DateZeroDigit) || !SingleCodePoint(formats.TimeZeroDigit))
        return std::nullopt;
    return formats;
}

std::filesystem::path LocaleFormatsFile() {
    return CacheHome() / "nimbrel" / "locale-formats";
}

std::optional<LocaleFormats> LoadLocaleFormats(const std::filesystem::path& file,
                                               std::string_view environment) {
    std::string text;
    try {
        text = ReadRegularFile(file, kLocaleFormatsMaxBytes);
    } catch (const std::runtime_error&) {
        return std::nullopt; // not exported yet, or not by us
    }
    auto formats = ParseLocaleFormats(text);
    if (!formats || formats->Environment != environment)
        return std::nullopt;
    return formats;
}

} // namespace nimbrel
