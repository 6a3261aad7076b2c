#pragma once

#include <optional>
#include <string>

#include "weather/MetarGroups.h"

namespace nimbrel::metar {

// "29.81 in. Hg (1009 hPa)" from the body's altimeter group (A, inches of
// mercury, before Q, hectopascals).
std::optional<std::string> DecodeAltimeter(const MetarGroups& report);

// The remarks' three-hour pressure change (5appp) and PRESRR / PRESFR.
std::optional<std::string> DecodePressureTendency(const MetarGroups& report);

// The remarks' precipitation of the last hour (Prrrr, in hundredths of an
// inch; whatever follows the four digits is ignored).
std::optional<std::string> DecodeHourlyPrecipitation(const MetarGroups& report);

} // namespace nimbrel::metar
