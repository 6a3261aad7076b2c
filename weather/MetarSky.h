#pragma once

#include <optional>
#include <string>

#include "weather/MetarGroups.h"

namespace nimbrel::metar {

// The Sky conditions: line's value: the most covering cloud layer of the
// observation; none without cloud groups (NSC, NCD and CAVOK say nothing).
std::optional<std::string> DecodeSky(const MetarGroups& report);

} // namespace nimbrel::metar
