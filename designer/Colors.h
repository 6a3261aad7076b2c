#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace nimbrel {

struct Rgb {
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;

    bool operator==(const Rgb&) const = default;
};

// Raised when a colour text cannot be read as RRGGBB.
class ColorConversionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Red, green and blue as two upper-case hexadecimal digits each.
std::string ColorToHex(Rgb color);

// Characters 1-2 red, 3-4 green, 5-6 blue; throws ColorConversionError when a
// pair is missing or not hexadecimal.
Rgb HexToColor(std::string_view text);

// Not empty, and only blanks, digits and the letters A-F in either case.
bool IsHexText(std::string_view text);

// Exactly six hexadecimal digits.
bool IsColorText(std::string_view text);

} // namespace nimbrel
