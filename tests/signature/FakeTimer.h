#pragma once

#include <cstdint>
#include <functional>

#include "core/Timer.h"

namespace nimbrel::test {

// A timer whose time passes only when a test says so.
class FakeTimer final : public Timer {
  public:
    void SetInterval(std::uint32_t ms) override { m_interval = ms; }
    std::uint32_t Interval() const override { return m_interval; }
    void SetActive(bool active) override { m_active = active; }
    bool Active() const override { return m_active; }
    std::uint32_t TickCount() const override { return m_ticks; }
    void Reset() override {
        m_ticks = 0;
        m_elapsed = 0;
    }
    void SetOnTick(std::function<void()> handler) override { m_onTick = std::move(handler); }

    // While inactive nothing moves; every full interval is one tick.
    void Advance(std::uint32_t ms) {
        if (!m_active || m_interval == 0)
            return;
        m_elapsed += ms;
        while (m_active && m_elapsed >= m_interval) {
            m_elapsed -= m_interval;
            ++m_ticks;
            if (m_onTick)
                m_onTick();
        }
    }

  private:
    std::uint32_t m_interval = 0;
    bool m_active = false;
    std::uint32_t m_ticks = 0;
    std::uint32_t m_elapsed = 0;
    std::function<void()> m_onTick;
};

} // namespace nimbrel::test
