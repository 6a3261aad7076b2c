#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nimbrel {

// Text as the program keeps it: UTF-8. Bytes that are not valid UTF-8 are
// taken as Windows-1252, so files made on Windows still read right.
std::string DecodeText(std::string_view bytes);
bool IsValidUtf8(std::string_view bytes);
std::string Windows1252ToUtf8(std::string_view bytes);
// One code point (at most U+10FFFF) in UTF-8 after `out`.
void AppendUtf8(std::string& out, char32_t cp);

// Lines end at CR, LF or CR LF; a final line break opens no further line.
std::vector<std::string> SplitLines(std::string_view text);
// Every line followed by CR LF, the last one too.
std::string JoinLinesCrLf(const std::vector<std::string>& lines);
// JoinLinesCrLf(SplitLines(text)) with any line end, without making the lines.
std::string EndLinesWith(std::string_view text, std::string_view lineEnd);

// Letter case of ASCII letters only: names in files and the store compare
// the same whatever the user's locale, and UTF-8 sequences stay intact.
constexpr char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string AsciiLowerCase(std::string_view text);
std::string AsciiUpperCase(std::string_view text);
bool SameTextIgnoringCase(std::string_view a, std::string_view b);
// A strict weak order for sorting names without regard to letter case.
bool LessIgnoringCase(std::string_view a, std::string_view b);

// Each word's first ASCII letter upper case and its others lower case;
// words are separated by blanks.
std::string CapitalizeWords(std::string_view text);

// Every occurrence of `find` in `text` replaced, left to right; inserted
// text is never searched again.
std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view replacement);

// `text` with a backslash before each of `special`'s characters found in it:
// a line feed, carriage return or tab is written as its letter (\n, \r,
// \t), any other character as itself (\\, \"). Each file format passes
// the characters its own readers take escaped.
std::string BackslashEscaped(std::string_view text, std::string_view special);

// `text` without the blanks and tabs at either end.
std::string_view Trimmed(std::string_view text);
bool Contains(std::string_view text, std::string_view part);

} // namespace nimbrel
