/*
 * Turns a report's wind group into a line of text that ends in ":1" for strong wind, else ":0",
 * with the speed in MPH kept beside it. DecodeWind picks the group by trial parsing, so
 * ParseWindGroup is both the test and the reader. SpeedOf then gives MPH and knots whichever unit
 * was sent, and the groups after the chosen one decide whether the direction is called variable.
 */
#include "weather/MetarWind.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace nimbrel::metar {

namespace {

constexpr double kMphPerKnot = 1.1508;
constexpr double kKnotsPerMps = 1.943844;
constexpr double kMphPerMps = 2.236936;
constexpr int kStrongWindKnots = 50;

struct WindGroup {
    std::optional<int> Direction; // none for VRB
    int Speed = 0;
    // 0 stands for no gust, so a gust sent as G00 reads the same as none.
    int Gust = 0;
    bool MetresPerSecond = false;
};

struct Speed {
    int Mph = 0;
    int Knots = 0;
};

int Rounded(double value) {
    return static_cast<int>(std::lround(value));
}

// Both results come straight from the value sent, so rounding happens once: 5 m/s is 11.18, or 11
// MPH, while going through the rounded 10 KT would give 12.
Speed SpeedOf(int value, bool metresPerSecond) {
    if (metresPerSecond)
        return {Rounded(value * kMphPerMps), Rounded(value * kKnotsPerMps)};
    return {Rounded(value * kMphPerKnot), value};
}

// dddff(f)(Gff(f))KT or ...MPS, ddd also VRB.
std::optional<WindGroup> ParseWindGroup(std::string_view group) {
    WindGroup wind;
    if (group.ends_with("KT")) {
        group.remove_suffix(2);
    } else if (group.ends_with("MPS")) {
        group.remove_suffix(3);
        wind.MetresPerSecond = true;
    } else {
        return std::nullopt;
    }
    // Three characters of direction and at least two of speed; the cuts at position 3 below rely
    // on this length.
    if (group.size() < 5)
        return std::nullopt;
    const std::string_view direction = group.substr(0, 3);
    if (direction != "VRB") {
        if (!IsDigits(direction))
            return std::nullopt;
        wind.Direction = DigitsValue(direction);
    }
    group.remove_prefix(3);
    const std::size_t gustAt = group.find('G');
    // Without a G, gustAt is npos and the speed is all that remains. 18015G25KT splits into 180,
    // 15 and 25.
    const std::string_view speed = group.substr(0, gustAt);
    if (speed.size() < 2 || speed.size() > 3 || !IsDigits(speed))
        return std::nullopt;
    wind.Speed = DigitsValue(speed);
    if (gustAt != std::string_view::npos) {
        const std::string_view gust = group.substr(gustAt + 1);
        if (gust.size() < 2 || gust.size() > 3 || !IsDigits(gust))
            return std::nullopt;
        wind.Gust = DigitsValue(gust);
    }
    return wind;
}

// dddVddd anywhere in a group: a variable wind sector, and also what the
// range of a runway visual range looks like, which counts the same.
bool HoldsVariableSector(std::string_view group) {
    // A V without three digits on both sides does not end the search, as a later one may fit. The
    // v >= 3 test must come first, because v - 3 is unsigned and would wrap.
    for (std::size_t v = group.find('V'); v != std::string_view::npos; v = group.find('V', v + 1)) {
        if (v >= 3 && v + 4 <= group.size() && IsDigits(group.substr(v - 3, 3)) &&
            IsDigits(group.substr(v + 1, 3)))
            return true;
    }
    return false;
}

std::string SpeedText(const Speed& speed) {
    return std::to_string(speed.Mph) + " MPH (" + std::to_string(speed.Knots) + " KT)";
}

} // namespace

std::string CompassPoint(int degrees) {
    static constexpr std::array<const char*, 37> kPoints{
        "N",  "N",  "NNE", "NNE", "NE",  "NE", "ENE", "ENE", "E",   "E",  "E",  "ESE", "ESE",
        "SE", "SE", "SSE", "SSE", "S",   "S",  "S",   "SSW", "SSW", "SW", "SW", "WSW", "WSW",
        "W",  "W",  "W",   "WNW", "WNW", "NW", "NW",  "NNW", "NNW", "N",  "N"};
    // The last digit is dropped, not rounded: 229 gives entry 22, "SW". Entries 0 and 36 are both
    // north, and 370 or more gives an empty text.
    const int decade = degrees / 10;
    return decade >= 0 && decade < static_cast<int>(kPoints.size())
               ? kPoints[static_cast<std::size_t>(decade)]
               : "";
}

std::optional<DecodedWind> DecodeWind(const MetarGroups& report) {
    const std::span<const std::string> body = report.BodyBeforeTrend();
    auto found = std::find_if(body.begin(), body.end(),
                              [](const std::string& g) { return ParseWindGroup(g).has_value(); });
    if (found == body.end())
        return std::nullopt;
    // A calm group anywhere is what the weather service reports, even after
    // another wind group (a second report run on, a runway's own wind).
    const auto calm = std::find_if(found, body.end(), [](const std::string& g) {
        const std::optional<WindGroup> wind = ParseWindGroup(g);
        return wind && wind->Speed == 0;
    });
    if (calm != body.end())
        found = calm;
    // Both searches stop only at a group that parsed, so the optional holds a value here.
    const WindGroup wind = *ParseWindGroup(*found);
    const Speed speed = SpeedOf(wind.Speed, wind.MetresPerSecond);
    const Speed gust = SpeedOf(wind.Gust, wind.MetresPerSecond);

    DecodedWind decoded;
    if (wind.Speed == 0) {
        decoded.Text = "Calm";
    } else {
        decoded.Mph = speed.Mph;
        if (wind.Direction)
            decoded.Text = "from the " + CompassPoint(*wind.Direction) + " (" + found->substr(0, 3) +
                           " degrees) at " + SpeedText(speed);
        else
            decoded.Text = "Variable at " + SpeedText(speed);
    }
    // Kept apart from the calm test: 00000G20KT reads "Calm gusting to 23 MPH (20 KT)".
    if (wind.Gust > 0)
        decoded.Text += " gusting to " + SpeedText(gust);
    if (std::any_of(found + 1, body.end(), [](const std::string& g) { return HoldsVariableSector(g); }))
        decoded.Text += " (direction variable)";
    // The stronger of wind and gust decides, in rounded knots: 25 m/s is 49 KT and gives ":0", 26
    // m/s is 51 KT and gives ":1". The mark has to be added last to stay at the end.
    decoded.Text += std::max(speed.Knots, gust.Knots) >= kStrongWindKnots ? ":1" : ":0";
    return decoded;
}

} // namespace nimbrel::metar
