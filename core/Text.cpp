/*
 * Turns incoming bytes into UTF-8 and supplies string helpers for splitting, joining, comparing,
 * trimming and escaping text. DecodeText is the way in: IsValidUtf8 decides whether the bytes stay
 * as they are or go through Windows1252ToUtf8, which encodes with AppendUtf8. The functions share
 * no state and can be called in any order. The case functions change ASCII letters alone, so the
 * bytes of a multi-byte character pass through them untouched.
 */
#include "core/Text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace nimbrel {

namespace {

// Code points of Windows-1252 bytes 0x80..0x9F; the five unassigned bytes map
// to the C1 control of the same value.
constexpr std::array<char32_t, 32> kCp1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

// The limits follow from the 7, 11 and 16 payload bits the shorter forms can hold; the lead byte
// tells the length and each later byte carries six bits. U+20AC takes the third branch: 0xE0|0x02,
// 0x80|0x02 and 0x80|0x2C give E2 82 AC. The value is not checked here, so callers pass a real
// code point.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

namespace {

// Where the run of ASCII bytes from `from` on ends; eight bytes at a time, as
// most text is ASCII.
std::size_t EndOfAscii(std::string_view s, std::size_t from) {
    std::size_t i = from;
    for (std::uint64_t word = 0; i + sizeof word <= s.size(); i += sizeof word) {
        // Copied instead of read through a cast pointer, since this position need not be aligned
        // for a 64-bit read.
        std::memcpy(&word, s.data() + i, sizeof word);
        // A set top bit marks a non-ASCII byte somewhere in these eight. The loop below then finds
        // which one, and also takes a tail shorter than eight bytes.
        if (word & 0x8080808080808080ull)
            break;
    }
    while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80)
        ++i;
    return i;
}

} // namespace

bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            i = EndOfAscii(s, i);
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1, cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2, cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3, cp = c & 0x07;
        } else {
            // Stray continuation bytes end here, and so do C0, C1 and F5 to FF: C0 and C1 could
            // begin only overlong forms, the others nothing up to U+10FFFF.
            return false;
        }
        // The last continuation byte sits at i + extra, so a sequence cut off by the end of the
        // text is refused before the loop reads past it.
        if (i + extra >= s.size())
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Two-byte forms need no overlong test, since C2 already starts at U+0080. E0 80 80 gives
        // 0, which is overlong, and ED A0 80 gives U+D800, a surrogate.
        const bool overlong = (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
        if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// Cannot reject input, as each byte has a code point. From 0xA0 up the byte is its own code point,
// so E9 becomes C3 A9, while 0x80 goes through the table to U+20AC and grows to three bytes.
std::string Windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80)
            out += ch;
        else if (c < 0xA0)
            AppendUtf8(out, kCp1252High[c - 0x80]);
        else
            AppendUtf8(out, c);
    }
    return out;
}

// All or nothing: one invalid byte sends the whole text through Windows-1252, so a valid
// multi-byte character beside it comes out as several characters.
std::string DecodeText(std::string_view bytes) {
    return IsValidUtf8(bytes) ? std::string(bytes) : Windows1252ToUtf8(bytes);
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.emplace_back(text.substr(start, i - start));
        // The LF of a CR LF pair is skipped, or it would add an empty line after each such break.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // Text behind the last break is a line of its own; empty text gives no lines.
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

std::string JoinLinesCrLf(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

std::string EndLinesWith(std::string_view text, std::string_view lineEnd) {
    std::string out;
    out.reserve(text.size() + text.size() / 16 + 2);
    // Each kind of break is searched for once over the whole text.
    std::size_t nextLf = text.find('\n');
    std::size_t nextCr = text.find('\r');
    std::size_t start = 0;
    while (start < text.size()) {
        // A position behind start is used up and looked for again. An absent kind of break stays
        // at npos, the largest value, so it costs no further search per line.
        if (nextLf < start)
            nextLf = text.find('\n', start);
        if (nextCr < start)
            nextCr = text.find('\r', start);
        const std::size_t end = std::min(nextLf, nextCr);
        if (end == std::string_view::npos) {
            out.append(text.substr(start)).append(lineEnd);
            break;
        }
        out.append(text.substr(start, end - start)).append(lineEnd);
        // CR directly before LF is one break of two characters; LF before CR counts as two breaks.
        start = end + (end == nextCr && end + 1 == nextLf ? 2 : 1);
    }
    return out;
}

std::string AsciiLowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), AsciiLower);
    return lower;
}

std::string AsciiUpperCase(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), AsciiUpper);
    return upper;
}

std::string CapitalizeWords(std::string_view text) {
    std::string s(text);
    // A word starts at the front or after a space, not after a tab: "new YORK" becomes "New York".
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = (i == 0 || s[i - 1] == ' ') ? AsciiUpper(s[i]) : AsciiLower(s[i]);
    return s;
}

std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view replacement) {
    // An empty find would match at the same place without end.
    if (find.empty())
        return std::string(text);
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find(find); at != std::string_view::npos; at = text.find(find, from)) {
        out.append(text.substr(from, at - from));
        out.append(replacement);
        // Going on behind the match keeps matches from overlapping: "aa" replaced by "b" in "aaa"
        // gives "ba".
        from = at + find.size();
    }
    out.append(text.substr(from));
    return out;
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes must be compared first, because this form of std::equal takes b to be as long as
    // a.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

bool LessIgnoringCase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return AsciiLower(x) < AsciiLower(y); });
}

std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view kBlanks = " \t";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    // The result views the caller's characters and must not outlive them.
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

namespace {

char EscapeLetter(char c) {
    switch (c) {
    case '\n':
        return 'n';
    case '\r':
        return 'r';
    case '\t':
        return 't';
    default:
        return c;
    }
}

} // namespace

std::string BackslashEscaped(std::string_view text, std::string_view special) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Characters outside special stay raw, line feeds and backslashes included, so a format
        // that undoes escapes has to list the backslash too.
        if (special.find(c) != std::string_view::npos) {
            out += '\\';
            out += EscapeLetter(c);
        } else {
            out += c;
        }
    }
    return out;
}

// An empty part is found in any text.
bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

} // namespace nimbrel
