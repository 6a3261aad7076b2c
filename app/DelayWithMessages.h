#pragma once

#include <cstdint>

#include "core/Clock.h"

namespace nimbrel {

// Returns once at least `milliseconds` have passed on the clock's tick,
// handling the event loop meanwhile without spinning. The elapsed time is
// taken modulo 2^32, so a counter that wraps neither shortens nor lengthens
// the wait. 0 or less returns at once.
void DelayWithMessages(const Clock& clock, std::int32_t milliseconds);

} // namespace nimbrel
