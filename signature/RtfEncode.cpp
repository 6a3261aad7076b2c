/*
 * Turns UTF-8 into text a rich-text file can hold, in two independent passes. RtfEscapeText guards
 * the characters that are syntax, RtfEncodeNonAscii rewrites what lies beyond ASCII and leaves
 * syntax alone. Escaping has to come first: run on encoded text, it would double the backslashes
 * of the Unicode escapes.
 */
#include "signature/RtfEncode.h"

namespace nimbrel {
namespace {

// Decodes one UTF-8 sequence at `i`, advancing it; the text is valid UTF-8
// because every file is decoded on reading.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(s[i++]);
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    char32_t cp = extra == 3   ? (lead & 0x07u)
                  : extra == 2 ? (lead & 0x0Fu)
                  : extra == 1 ? (lead & 0x1Fu)
                               : lead;
    // The degree sign, bytes C2 B0, gives 2 from the lead, then 2 * 64 + 0x30 = 176. The size
    // check ends a sequence cut off by the end of the text.
    for (int k = 0; k < extra && i < s.size(); ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3Fu);
    return cp;
}

void AppendUnit(std::string& out, unsigned unit) {
    // The escape takes a signed 16-bit number: 0x2022 stays 8226, 0xFFFD becomes 65533 - 65536 =
    // -3.
    const int value = unit > 0x7FFF ? static_cast<int>(unit) - 0x10000 : static_cast<int>(unit);
    out += "\\u" + std::to_string(value) + "?";
}

} // namespace

std::string RtfEncodeNonAscii(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        if (static_cast<unsigned char>(utf8[i]) < 0x80) {
            out += utf8[i++];
            continue;
        }
        const char32_t cp = NextCodePoint(utf8, i);
        if (cp > 0xFFFF) {
            // U+1F600 leaves 0xF600, split into 0xD83D and 0xDE00.
            const char32_t v = cp - 0x10000;
            AppendUnit(out, 0xD800u + static_cast<unsigned>(v >> 10));
            AppendUnit(out, 0xDC00u + static_cast<unsigned>(v & 0x3FF));
        } else {
            AppendUnit(out, static_cast<unsigned>(cp));
        }
    }
    return out;
}

std::string RtfEscapeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\\' || c == '{' || c == '}')
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace nimbrel
