/*
 * Turns a double into fixed-point text through a 64-character stack buffer; a result too long for
 * it comes back as "0", not as an error.
 */
#include "weather/MetarNumbers.h"

#include <array>
#include <charconv>

namespace nimbrel::metar {

std::string Fixed(double value, int decimals) {
    std::array<char, 64> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                            std::chars_format::fixed, decimals);
    if (error != std::errc())
        return "0";
    return std::string(buffer.data(), end);
}

} // namespace nimbrel::metar
