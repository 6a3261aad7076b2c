#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/AppContext.h"
#include "core/Timer.h"
#include "core/Updater.h"
#include "weather/WeatherDownload.h"

namespace nimbrel {

inline constexpr std::uint32_t kMinuteTimerMs = 60000;
inline constexpr std::uint32_t kClockTimerMs = 1000;
// Seconds between two refreshes of the status line.
inline constexpr std::uint32_t kStatusRefreshTicks = 15;
// While no clock is shown the clock timer only refreshes the status line,
// so it wakes the program once per refresh instead of every second. While
// the status line is not seen either, the clock timer rests.
inline constexpr std::uint32_t kHiddenClockTimerMs = kStatusRefreshTicks * kClockTimerMs;

// The main window's three timers; owned by whoever builds the scheduler.
struct SchedulerTimers {
    Timer& WeatherTimer; // minutes; downloads and the daily update check
    Timer& SigTimer;     // minutes; signatures from the last report
    Timer& ClockTimer;   // seconds; the clock and the status line
};

// "Auto Weather:True Interval:10 minute(s) Next update:7 minute(s)", or
// "Auto Weather:False".
std::string StatusLineText(const Options& options, std::uint32_t weatherTicks);

// Drives the unattended work: a download every UpdateInterval minutes, a
// signature every SigUpdateInterval minutes, the clock every second while it
// is shown and the status line every 15 seconds. Each handler stops its own
// timer while it runs, so a modal box opened inside it cannot let a second
// tick in.
class Scheduler {
  public:
    // Sets the timers up as the main window creates them: both minute timers
    // inactive, the clock running, every count at 0 as the timers were made.
    Scheduler(AppContext& ctx, SchedulerTimers timers, WeatherDownload& download, Updater& updater,
              SignatureMaker makeSignatures);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    void OnWeatherTick();
    void OnSignatureTick();
    void OnClockTick();
    void RefreshStatusLine();
    // The view's clock or status line became visible or hidden: the clock
    // timer ticks every second only while the clock can be seen, and not at
    // all while neither can. Coming back, the view gets the status line that
    // the 15 s refresh would have given it meanwhile.
    void ClockVisibilityChanged();
    // After every load of the settings: starts the timers that are switched
    // on (never stops one; a switched-off timer stops at its own next tick),
    // refreshes the status line and hands the update options to the updater.
    void ApplySettings();

  private:
    // Stops the timer, runs the work with any error sent to the error report,
    // then lets the timer run again when keepRunning says so.
    void Tick(Timer& timer, const std::function<void()>& work, const std::function<bool()>& keepRunning);
    bool ClockTimerNeeded() const;
    void PaceClockTimer();
    void CatchUpStatusLine();

    AppContext& m_ctx;
    SchedulerTimers m_timers;
    WeatherDownload& m_download;
    Updater& m_updater;
    SignatureMaker m_makeSignatures;
    std::uint64_t m_statusRefreshedMs = 0;
};

} // namespace nimbrel
