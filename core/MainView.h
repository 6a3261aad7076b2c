#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Data.h"

namespace nimbrel {

// What the core shows in the main window and the tray: the tray application
// mirrors it in widgets, nimbrel-cli prints what matters, tests record it.
class MainView {
  public:
    virtual ~MainView() = default;
    // Panel 1 of the status bar: outcomes of background work.
    virtual void SetStatusText(const std::string& text) = 0;
    // Panel 0 of the status bar: the clock, written every second while it
    // can be seen. A view without a clock, or whose clock is hidden, says so:
    // the time is then not even read for it.
    virtual bool HasClock() const { return true; }
    virtual void SetClockText(const std::string& text) { (void)text; }
    // Whether a status text set now is seen now. A view that only keeps it
    // for later (a window in the tray) lets the program sleep until the view
    // shows again, and says when the kept text came (the clock's TickMs): on
    // its return the status line replaces that text if the 15 s refresh
    // would have by then.
    virtual bool ShowsStatus() const { return true; }
    virtual std::uint64_t StatusTextSetAtMs() const { return 0; }
    // Place and temperature labels and the tray hint after a report is read.
    virtual void ShowWeather(const std::string& cityState, const WeatherReport& report) = 0;
    // The text signature box.
    virtual void ShowSignatureText(const std::vector<std::string>& lines) = 0;
};

} // namespace nimbrel
