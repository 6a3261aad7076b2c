#pragma once

#include <iostream>

#include "core/MainView.h"

namespace nimbrel {

// nimbrel-cli's main window: status texts go to stdout when asked for, the
// rest is kept for commands that print it.
class ConsoleView final : public MainView {
  public:
    void SetStatusText(const std::string& text) override {
        m_status = text;
        if (m_echoStatus)
            std::cout << text << std::endl;
    }
    // No clock on a console; reading the local time every second would
    // cost an idle daemon a system call each time.
    bool HasClock() const override { return false; }
    void ShowWeather(const std::string&, const WeatherReport&) override {}
    void ShowSignatureText(const std::vector<std::string>& lines) override { m_signature = lines; }

    void EchoStatus(bool on) { m_echoStatus = on; }
    const std::string& Status() const { return m_status; }
    const std::vector<std::string>& Signature() const { return m_signature; }

  private:
    bool m_echoStatus = false;
    std::string m_status;
    std::vector<std::string> m_signature;
};

} // namespace nimbrel
