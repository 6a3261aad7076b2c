#pragma once

#include <optional>
#include <string>

#include "weather/MetarGroups.h"

namespace nimbrel::metar {

// The wind as the report gives it and as the Wind: line prints it.
struct DecodedWind {
    std::string Text; // after "Wind: "
    int Mph = 0;      // the printed speed, 0 when calm
};

// From the body's first wind group; none when there is no readable one.
std::optional<DecodedWind> DecodeWind(const MetarGroups& report);

// The 16-point compass name of a direction in degrees, by its ten-degree
// step; empty beyond 369.
std::string CompassPoint(int degrees);

} // namespace nimbrel::metar
