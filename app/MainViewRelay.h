#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/MainView.h"

namespace nimbrel {

// The context names its view port before the main window exists; this
// relay stands in for the window until it attaches itself, and drops what
// the core shows while no window is attached.
class MainViewRelay final : public MainView {
  public:
    void Attach(MainView* target) { m_target = target; }
    void Detach(const MainView* target) {
        if (m_target == target)
            m_target = nullptr;
    }

    void SetStatusText(const std::string& text) override {
        if (m_target)
            m_target->SetStatusText(text);
    }
    bool HasClock() const override { return m_target && m_target->HasClock(); }
    bool ShowsStatus() const override { return m_target && m_target->ShowsStatus(); }
    std::uint64_t StatusTextSetAtMs() const override { return m_target ? m_target->StatusTextSetAtMs() : 0; }
    void SetClockText(const std::string& text) override {
        if (m_target)
            m_target->SetClockText(text);
    }
    void ShowWeather(const std::string& cityState, const WeatherReport& report) override {
        if (m_target)
            m_target->ShowWeather(cityState, report);
    }
    void ShowSignatureText(const std::vector<std::string>& lines) override {
        if (m_target)
            m_target->ShowSignatureText(lines);
    }

  private:
    MainView* m_target = nullptr;
};

} // namespace nimbrel
