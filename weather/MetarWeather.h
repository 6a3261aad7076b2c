#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "weather/MetarGroups.h"

namespace nimbrel::metar {

// The Weather: line's value: the present-weather groups in report order,
// then the clouds and lightning observed, then the snow on the ground,
// joined by "; "; none when there is nothing of these.
std::optional<std::string> DecodeWeather(const MetarGroups& report);

// One present-weather group in words ("-SHRA": "light rain showers"); none
// when the group is not one.
std::optional<std::string> PresentWeatherText(std::string_view group);

} // namespace nimbrel::metar
