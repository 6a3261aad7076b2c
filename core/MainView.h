#pragma once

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
    // Place and temperature labels and the tray hint after a report is read.
    virtual void ShowWeather(const std::string& cityState, const TWeather& report) = 0;
    // The text signature box.
    virtual void ShowSignatureText(const std::vector<std::string>& lines) = 0;
};

} // namespace nimbrel
