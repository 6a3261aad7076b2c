#pragma once

#include <string>
#include <string_view>

#include "core/Data.h"

namespace nimbrel {

// & < > and " as character references, so text from the network cannot add
// markup or leave an attribute value.
std::string HtmlEscape(std::string_view text);

// Every field of the report escaped.
WeatherReport HtmlEscaped(const WeatherReport& report);

} // namespace nimbrel
