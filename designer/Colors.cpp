/*
 * Turns colours into six-digit hexadecimal text and back, and tests such text without throwing.
 * The reader and both tests go through HexDigit, so they agree on the digits in either letter
 * case. HexToColor ignores anything after the sixth character, while IsColorText insists on
 * exactly six.
 */
#include "designer/Colors.h"

#include <algorithm>
#include <cctype>

namespace nimbrel {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    // std::toupper is undefined for negative values other than EOF, hence the cast.
    const int upper = std::toupper(static_cast<unsigned char>(c));
    if (upper >= 'A' && upper <= 'F')
        return upper - 'A' + 10;
    return -1;
}

std::uint8_t ReadPair(std::string_view text, std::size_t at) {
    // substr throws std::out_of_range past the end, so a missing pair becomes an empty view
    // instead. "FF8" fails at its second pair, "8".
    const std::string_view pair = at < text.size() ? text.substr(at, 2) : std::string_view();
    const int high = pair.size() == 2 ? HexDigit(pair[0]) : -1;
    const int low = pair.size() == 2 ? HexDigit(pair[1]) : -1;
    if (high < 0 || low < 0)
        throw ColorConversionError("'" + std::string(pair) + "' is not a valid hexadecimal value (colour '" +
                                   std::string(text) + "')");
    return static_cast<std::uint8_t>(high * 16 + low);
}

} // namespace

std::string ColorToHex(Rgb color) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (std::uint8_t part : {color.Red, color.Green, color.Blue}) {
        hex += kDigits[part >> 4];
        hex += kDigits[part & 0x0F];
    }
    return hex;
}

Rgb HexToColor(std::string_view text) {
    return Rgb{ReadPair(text, 0), ReadPair(text, 2), ReadPair(text, 4)};
}

bool IsHexText(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || HexDigit(c) >= 0; });
}

bool IsColorText(std::string_view text) {
    return text.size() == 6 && std::all_of(text.begin(), text.end(), [](char c) { return HexDigit(c) >= 0; });
}

} // namespace nimbrel
