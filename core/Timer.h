#pragma once

#include <cstdint>
#include <functional>

namespace nimbrel {

// A periodic timer that delivers its ticks on the event loop's thread.
// While inactive it does not advance at all: neither the tick count nor the
// part of the current interval already elapsed changes. A handler that makes
// its own timer inactive therefore cannot receive a second tick while it
// waits in a modal box.
class Timer {
  public:
    virtual ~Timer() = default;

    // Milliseconds per tick; 0 never ticks.
    virtual void SetInterval(std::uint32_t ms) = 0;
    virtual std::uint32_t Interval() const = 0;

    virtual void SetActive(bool active) = 0;
    virtual bool Active() const = 0;

    // Ticks since creation or the last Reset; raised by one right before the
    // handler runs.
    virtual std::uint32_t TickCount() const = 0;
    // Tick count to 0 and the elapsed part of the current interval dropped.
    virtual void Reset() = 0;

    virtual void SetOnTick(std::function<void()> handler) = 0;
};

} // namespace nimbrel
