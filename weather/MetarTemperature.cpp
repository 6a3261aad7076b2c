#include "weather/MetarTemperature.h"

#include <charconv>
#include <cmath>

#include "weather/MetarNumbers.h"

namespace nimbrel::metar {

namespace {

// Readings above this are instrument faults, not weather.
constexpr int kHighestCelsius = 55;
constexpr double kWindchillHighestF = 35.0;
constexpr int kWindchillLowestMph = 5;
constexpr int kSevereWindchillC = -21;
constexpr double kHeatIndexLowestF = 85.0;
constexpr int kHeatIndexLowestHumidity = 16;
constexpr double kHeatIndexShownF = 94.0;
constexpr double kHeatIndexHumidDewPointC = 21.5;

// The value of a number as Fixed printed it.
double ValueOf(std::string_view printed) {
    double value = 0;
    std::from_chars(printed.data(), printed.data() + printed.size(), value);
    return value;
}

// (M)TT: whole degrees, M for minus.
std::optional<int> WholeDegrees(std::string_view text) {
    const bool minus = text.starts_with('M');
    if (minus)
        text.remove_prefix(1);
    if (text.size() != 2 || !IsDigits(text))
        return std::nullopt;
    const int value = DigitsValue(text);
    return minus ? -value : value;
}

struct TemperatureGroup {
    int Air = 0;
    std::optional<int> DewPoint;
};

// A dew point sent as missing: nothing, slashes or XX.
bool IsMissingDewPoint(std::string_view text) {
    return text == "XX" || text.find_first_not_of('/') == std::string_view::npos;
}

// (M)TT/(M)DD, where anything may follow the dew point, or (M)TT/ with the
// dew point missing. Other groups with a slash are no temperature group.
std::optional<TemperatureGroup> ParseTemperatureGroup(std::string_view group) {
    const std::size_t slash = group.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    const std::optional<int> air = WholeDegrees(group.substr(0, slash));
    if (!air)
        return std::nullopt;
    const std::string_view rest = group.substr(slash + 1);
    if (IsMissingDewPoint(rest))
        return TemperatureGroup{*air, std::nullopt};
    const std::optional<int> dew = WholeDegrees(rest.substr(0, rest.starts_with('M') ? 3 : 2));
    if (!dew)
        return std::nullopt;
    return TemperatureGroup{*air, dew};
}

// TsTTTsDDD at the start of a remark: tenths of both, s 1 for minus.
struct TenthsGroup {
    int Air = 0;
    int DewPoint = 0;
};

int SignedTenths(std::string_view text) {
    const int value = DigitsValue(text.substr(1));
    return text[0] == '1' ? -value : value;
}

std::optional<TenthsGroup> FindTenthsGroup(const MetarGroups& report) {
    for (const std::string& group : report.Remarks()) {
        const std::string_view g = group;
        if (g.size() >= 9 && g[0] == 'T' && IsDigits(g.substr(1, 8)))
            return TenthsGroup{SignedTenths(g.substr(1, 4)), SignedTenths(g.substr(5, 4))};
    }
    return std::nullopt;
}

PrintedTemperature FromWholeDegrees(int celsius) {
    // F = C x 1.8 + 32 cut toward zero, in tenths so no rounding creeps in.
    const int fahrenheit = (celsius * 18 + 320) / 10;
    return {static_cast<double>(celsius), static_cast<double>(fahrenheit),
            std::to_string(fahrenheit) + " F (" + std::to_string(celsius) + " C)"};
}

PrintedTemperature FromTenths(int tenths) {
    const double celsius = tenths / 10.0;
    // F in hundredths is exact and never ends in 5: rounding it to tenths
    // has no ties.
    const int hundredthsF = tenths * 18 + 3200;
    const std::string fahrenheit = Fixed(hundredthsF / 100.0, 1);
    return {celsius, ValueOf(fahrenheit), fahrenheit + " F (" + Fixed(celsius, 1) + " C)"};
}

std::optional<PrintedTemperature> Limited(const PrintedTemperature& t) {
    if (t.Celsius > kHighestCelsius)
        return std::nullopt;
    return t;
}

// Saturation vapour pressure over water by Goff and Gratch, in hPa.
double SaturationPressure(double celsius) {
    const double ratio = 373.15 / (celsius + 273.15);
    const double log10e = -7.90298 * (ratio - 1) + 5.02808 * std::log10(ratio) -
                          1.3816e-7 * (std::pow(10.0, 11.344 * (1 - 1 / ratio)) - 1) +
                          8.1328e-3 * (std::pow(10.0, -3.49149 * (ratio - 1)) - 1) + std::log10(1013.246);
    return std::pow(10.0, log10e);
}

} // namespace

DecodedTemperatures DecodeTemperatures(const MetarGroups& report) {
    std::optional<TemperatureGroup> whole;
    for (const std::string& group : report.Body())
        if ((whole = ParseTemperatureGroup(group)))
            break;
    // The remarks' tenths stand in for a body group that is missing or garbled.
    if (const std::optional<TenthsGroup> tenths = FindTenthsGroup(report))
        return {Limited(FromTenths(tenths->Air)), Limited(FromTenths(tenths->DewPoint))};
    if (!whole)
        return {};
    return {Limited(FromWholeDegrees(whole->Air)),
            whole->DewPoint ? Limited(FromWholeDegrees(*whole->DewPoint)) : std::nullopt};
}

std::optional<int> RelativeHumidity(const PrintedTemperature& air, const PrintedTemperature& dewPoint) {
    const double humidity = 100.0 * (SaturationPressure(dewPoint.Celsius) / SaturationPressure(air.Celsius));
    if (!std::isfinite(humidity))
        return std::nullopt;
    return static_cast<int>(std::floor(humidity));
}

std::optional<std::string> WindchillText(const PrintedTemperature& air, int windMph) {
    if (air.Fahrenheit > kWindchillHighestF || windMph < kWindchillLowestMph)
        return std::nullopt;
    const double t = air.Fahrenheit;
    const double v = std::pow(static_cast<double>(windMph), 0.16);
    const double chillF = 35.74 + 0.6215 * t - 35.75 * v + 0.4275 * t * v;
    const int celsius = static_cast<int>(std::lround((chillF - 32) / 1.8));
    const int fahrenheit = (celsius * 18 + 320) / 10;
    return std::to_string(fahrenheit) + " F (" + std::to_string(celsius) + " C)" +
           (celsius <= kSevereWindchillC ? ":2" : ":1");
}

std::optional<std::string> HeatIndexText(const PrintedTemperature& air, const PrintedTemperature& dewPoint,
                                         int relativeHumidity) {
    const double t = air.Fahrenheit;
    const double r = relativeHumidity;
    if (t < kHeatIndexLowestF || relativeHumidity < kHeatIndexLowestHumidity)
        return std::nullopt;
    const double index = -42.379 + 2.04901523 * t + 10.14333127 * r - 0.22475541 * t * r -
                         0.00683783 * t * t - 0.05481717 * r * r + 0.00122874 * t * t * r +
                         0.00085282 * t * r * r - 0.00000199 * t * t * r * r;
    if (index < kHeatIndexShownF && dewPoint.Celsius < kHeatIndexHumidDewPointC)
        return std::nullopt;
    // Fahrenheit again from the Celsius value as printed.
    const std::string celsius = Fixed((index - 32) / 1.8, 1);
    return Fixed(ValueOf(celsius) * 1.8 + 32, 1) + " F (" + celsius + " C):1";
}

} // namespace nimbrel::metar
