#include "weather/MetarVisibility.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace nimbrel::metar {

namespace {

constexpr double kMetresPerMile = 1609.344;
constexpr std::string_view kMiles = " mile(s):0";
constexpr const char* kLessThanOneMile = "less than 1 mile:0";
constexpr const char* kOverSevenMiles = "greater than 7 mile(s):0";

// n/d with 0 < n < d: a fraction of a mile as reports write it.
bool IsFraction(std::string_view text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos)
        return false;
    const std::string_view numerator = text.substr(0, slash);
    const std::string_view denominator = text.substr(slash + 1);
    if (numerator.size() > 2 || denominator.size() > 2 || !IsDigits(numerator) || !IsDigits(denominator))
        return false;
    const int n = DigitsValue(numerator);
    return n > 0 && n < DigitsValue(denominator);
}

std::string FromMetres(std::string_view digits) {
    if (digits == "9999")
        return kOverSevenMiles;
    const int miles = static_cast<int>(std::floor(DigitsValue(digits) / kMetresPerMile));
    return miles < 1 ? kLessThanOneMile : std::to_string(miles) + std::string(kMiles);
}

constexpr std::array<std::string_view, 8> kDirections{"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
constexpr std::size_t kNoDirection = kDirections.size();

// The place of a direction in the compass order from north; kNoDirection
// for a text that is none.
std::size_t DirectionRank(std::string_view text) {
    for (std::size_t rank = 0; rank < kDirections.size(); ++rank)
        if (text == kDirections[rank])
            return rank;
    return kNoDirection;
}

// N SM, n/d SM (after a whole number when the group before is one),
// M n/d SM. Other SM groups (P6SM, garbled ones) give nothing.
std::optional<std::string> FromStatuteMiles(std::string_view amount, std::string_view previous) {
    if (IsDigits(amount) && amount.size() <= 5) {
        const int miles = DigitsValue(amount);
        return miles == 0 ? kLessThanOneMile : std::to_string(miles) + std::string(kMiles);
    }
    if (amount.starts_with('M') && IsFraction(amount.substr(1)))
        return "less than " + std::string(amount.substr(1)) + " mile(s):1";
    if (!IsFraction(amount))
        return std::nullopt;
    if (previous.size() == 1 && IsDigits(previous))
        return std::string(previous) + " " + std::string(amount) + std::string(kMiles);
    return std::string(amount) + std::string(kMiles);
}

// What the visibility groups of a report say, by kind.
struct VisibilityGroups {
    std::optional<std::string> Metres;      // the first group in metres, or 9999 or CAVOK anywhere
    std::optional<std::string> Miles;       // the first group in statute miles
    std::optional<std::string> Directional; // a minimum towards one direction
    std::size_t DirectionalRank = kNoDirection;
};

void ReadGroup(std::span<const std::string> groups, std::size_t i, VisibilityGroups& found) {
    const std::string_view g = groups[i];
    const std::string_view previous = i > 0 ? std::string_view(groups[i - 1]) : std::string_view();
    if (g == "CAVOK" || g == "9999") {
        // Ten kilometres or more anywhere in the observation is what counts.
        found.Metres = kOverSevenMiles;
    } else if (g.size() == 4 && IsDigits(g)) {
        if (!found.Metres)
            found.Metres = FromMetres(g);
    } else if (const std::size_t rank = DirectionRank(g.substr(std::min<std::size_t>(4, g.size())));
               g.size() > 4 && IsDigits(g.substr(0, 4)) && rank < found.DirectionalRank) {
        // A minimum towards one direction, 9999 included, in metres; of
        // several, the one nearest north in the compass order.
        const int miles = static_cast<int>(std::floor(DigitsValue(g.substr(0, 4)) / kMetresPerMile));
        found.Directional = miles < 1 ? kLessThanOneMile : std::to_string(miles) + std::string(kMiles);
        found.DirectionalRank = rank;
    } else if (g.ends_with("SM") && !found.Miles) {
        if (g == "SM" && i > 0) {
            // "2 SM": the amount as a group of its own.
            const std::string_view before = i > 1 ? std::string_view(groups[i - 2]) : std::string_view();
            found.Miles = FromStatuteMiles(previous, before);
        } else {
            found.Miles = FromStatuteMiles(g.substr(0, g.size() - 2), previous);
        }
    }
}

} // namespace

std::optional<std::string> DecodeVisibility(const MetarGroups& report) {
    const std::span<const std::string> groups = report.BodyBeforeTrend();
    VisibilityGroups found;
    for (std::size_t i = 0; i < groups.size(); ++i)
        ReadGroup(groups, i, found);
    // Metres win over miles: a four-digit group after a group in miles is
    // what the weather service reads, even where it is an altimeter setting
    // sent without its A.
    if (found.Metres)
        return found.Metres;
    return found.Miles ? found.Miles : found.Directional;
}

} // namespace nimbrel::metar
