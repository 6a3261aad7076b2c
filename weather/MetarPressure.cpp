/*
 * Searches a report's groups for the altimeter setting, the three-hour pressure change and the
 * last hour's precipitation, and puts them into words. The altimeter comes from the body, the
 * other two from the remarks, and the first group that fits ends a search. The digit checks come
 * before any conversion, so the formatting helpers receive text already known to be numeric.
 */
#include "weather/MetarPressure.h"

#include <algorithm>
#include <cmath>

#include "weather/MetarNumbers.h"

namespace nimbrel::metar {

namespace {

constexpr double kHpaPerInch = 33.8639;

// A2981 -> "29.81", A3030 -> "30.3", A3000 -> "30".
std::string InchesText(int hundredths) {
    std::string text = std::to_string(hundredths / 100);
    const int fraction = hundredths % 100;
    if (fraction != 0) {
        // The tens digit is written even when it is 0, to hold its place: A3005 has fraction 5,
        // which gives '0', then '5', so "30.05".
        text += '.';
        text += static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0)
            text += static_cast<char>('0' + fraction % 10);
    }
    return text;
}

std::string FromInches(std::string_view digits) {
    const int hundredths = DigitsValue(digits);
    // Cut, not rounded: A3000 is 30.00 x 33.8639 = 1015.917 and reads 1015 hPa.
    const auto hpa = static_cast<long>(std::trunc(hundredths / 100.0 * kHpaPerInch));
    return InchesText(hundredths) + " in. Hg (" + std::to_string(hpa) + " hPa)";
}

std::string FromHectopascals(std::string_view digits) {
    // The hectopascals are repeated as sent, leading zero included, and only the inches are
    // computed: 1013 / 33.8639 = 29.914 gives "29.91".
    return Fixed(DigitsValue(digits) / kHpaPerInch, 2) + " in. Hg (" + std::string(digits) + " hPa)";
}

// A#### at the start of a group: its four digits.
std::optional<std::string_view> InchesDigits(std::string_view group) {
    if (group.size() < 5 || group[0] != 'A' || !IsDigits(group.substr(1, 4)))
        return std::nullopt;
    return group.substr(1, 4);
}

// Q####, QNH#### (either may go on) or Q and its four digits as the next
// group: the four digits.
std::optional<std::string_view> HectopascalDigits(std::span<const std::string> groups, std::size_t i) {
    std::string_view g = groups[i];
    if (!g.starts_with('Q'))
        return std::nullopt;
    g.remove_prefix(g.starts_with("QNH") ? 3 : 1);
    // A bare Q or QNH borrows the next group only if that has exactly four characters; a longer
    // one is not cut down to fit.
    if (g.empty() && i + 1 < groups.size() && groups[i + 1].size() == 4)
        g = groups[i + 1];
    if (g.size() < 4 || !IsDigits(g.substr(0, 4)))
        return std::nullopt;
    return g.substr(0, 4);
}

std::optional<std::string> TendencyText(std::string_view group) {
    if (group.size() != 5 || group[0] != '5' || !IsDigits(group))
        return std::nullopt;
    const int character = group[1] - '0';
    if (character > 8)
        return std::nullopt;
    // Character 4 means no change, so the three amount digits are not read.
    if (character == 4)
        return "the same as three hours ago";
    // The amount is in tenths of a hectopascal, its direction in the character: 52032 is character
    // 2 and 3.2 hPa, giving "0.09 inches (3.2 hPa) higher than three hours ago".
    const double hpa = DigitsValue(group.substr(2)) / 10.0;
    return Fixed(hpa / kHpaPerInch, 2) + " inches (" + Fixed(hpa, 1) + " hPa) " +
           (character <= 3 ? "higher" : "lower") + " than three hours ago";
}

} // namespace

std::optional<std::string> DecodeAltimeter(const MetarGroups& report) {
    const std::span<const std::string> body = report.Body();
    // Two full passes, so that an A group wins even when a Q group stands before it.
    for (const std::string& group : body)
        if (const auto inches = InchesDigits(group))
            return FromInches(*inches);
    for (std::size_t i = 0; i < body.size(); ++i)
        if (const auto hpa = HectopascalDigits(body, i))
            return FromHectopascals(*hpa);
    return std::nullopt;
}

std::optional<std::string> DecodePressureTendency(const MetarGroups& report) {
    const std::span<const std::string> remarks = report.Remarks();
    std::optional<std::string> change;
    for (const std::string& group : remarks)
        if ((change = TendencyText(group)))
            break;
    std::optional<std::string> rapid;
    // PRESRR is looked for first and wins if both are present, whatever their order.
    if (std::find(remarks.begin(), remarks.end(), "PRESRR") != remarks.end())
        rapid = "rising rapidly";
    else if (std::find(remarks.begin(), remarks.end(), "PRESFR") != remarks.end())
        rapid = "falling rapidly";
    if (rapid && change)
        return *rapid + " - " + *change;
    return rapid ? rapid : change;
}

std::optional<std::string> DecodeHourlyPrecipitation(const MetarGroups& report) {
    for (const std::string& group : report.Remarks()) {
        const std::string_view g = group;
        // The digit test also keeps other remarks that begin with P, such as PRESRR, from being
        // read as an amount.
        if (g.size() < 5 || g[0] != 'P' || !IsDigits(g.substr(1, 4)))
            continue;
        const int hundredths = DigitsValue(g.substr(1, 4));
        return hundredths == 0 ? std::string("A trace") : Fixed(hundredths / 100.0, 2) + " inches";
    }
    return std::nullopt;
}

} // namespace nimbrel::metar
