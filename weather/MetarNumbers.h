#pragma once

#include <string>

namespace nimbrel::metar {

// Fixed-point text of a value with `decimals` digits after the point, the
// same whatever the process's locale ("%.1f" in the C locale, so a small
// negative value prints as "-0.0").
std::string Fixed(double value, int decimals);

} // namespace nimbrel::metar
