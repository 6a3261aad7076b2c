#pragma once

#include <optional>
#include <string>

#include "weather/MetarGroups.h"

namespace nimbrel::metar {

// The Visibility: line's value, from the body's visibility groups (statute
// miles, metres, CAVOK); none when the report gives no readable one.
std::optional<std::string> DecodeVisibility(const MetarGroups& report);

} // namespace nimbrel::metar
