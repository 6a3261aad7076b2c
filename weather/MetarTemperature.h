#pragma once

#include <optional>
#include <string>

#include "weather/MetarGroups.h"

namespace nimbrel::metar {

// One temperature as the report prints it: tenths of a degree Celsius when
// the remarks give them, else whole degrees.
struct PrintedTemperature {
    double Celsius = 0;
    double Fahrenheit = 0;
    std::string Text; // "77.0 F (25.0 C)" or "64 F (18 C)"
};

struct DecodedTemperatures {
    std::optional<PrintedTemperature> Air;
    std::optional<PrintedTemperature> DewPoint;
};

// From the body's temperature group, with the tenths of the remarks'
// T-group when there is one.
DecodedTemperatures DecodeTemperatures(const MetarGroups& report);

// The lines derived from the printed values; none where their data is
// missing or the conditions do not call for them.
std::optional<int> RelativeHumidity(const PrintedTemperature& air, const PrintedTemperature& dewPoint);
std::optional<std::string> WindchillText(const PrintedTemperature& air, int windMph);
std::optional<std::string> HeatIndexText(const PrintedTemperature& air, const PrintedTemperature& dewPoint,
                                         int relativeHumidity);

} // namespace nimbrel::metar
