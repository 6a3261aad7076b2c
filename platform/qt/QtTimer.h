#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <cstdint>
#include <functional>

#include "core/Timer.h"

namespace nimbrel {

// The timer component on a single-shot QTimer: each start waits for what is
// left of the current interval, so pausing keeps the elapsed part and a
// restart neither loses nor doubles time. Ticks come on the creating
// thread's event loop.
class QtTimer final : public Timer {
  public:
    QtTimer();
    QtTimer(const QtTimer&) = delete;
    QtTimer& operator=(const QtTimer&) = delete;

    void SetInterval(std::uint32_t ms) override;
    std::uint32_t Interval() const override { return m_interval; }
    void SetActive(bool active) override;
    bool Active() const override { return m_active; }
    std::uint32_t TickCount() const override { return m_ticks; }
    void Reset() override;
    void SetOnTick(std::function<void()> handler) override { m_onTick = std::move(handler); }

  private:
    // Moves the time run since the last start into m_elapsedMs.
    void Pause();
    void Resume();
    void Fire();

    QTimer m_timer;
    QElapsedTimer m_running;
    std::uint32_t m_interval = 0;
    bool m_active = false;
    std::uint32_t m_ticks = 0;
    std::int64_t m_elapsedMs = 0;
    std::function<void()> m_onTick;
};

} // namespace nimbrel
