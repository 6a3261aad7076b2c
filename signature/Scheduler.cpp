/*
 * Drives the unattended work from three timers: one for weather downloads and update checks, one
 * for signatures, one for the clock and status line. Each callback goes through Tick, which pauses
 * its timer, runs the work and asks the current settings or view whether to go on. The constructor
 * leaves the weather and signature timers stopped until ApplySettings starts them, while the clock
 * timer follows what the view shows. ClockVisibilityChanged has to be called when that changes.
 */
#include "signature/Scheduler.h"

#include "core/ErrorBoundary.h"
#include "weather/WeatherDownloadRequest.h"

namespace nimbrel {

namespace {

// Whether a count of ticks has reached an interval from the settings; an
// interval below 1 never fires.
bool IsDue(std::int32_t interval, std::uint32_t ticks) {
    // The lower bound is tested first, as a negative interval would turn into a huge unsigned
    // number.
    return interval >= 1 && ticks >= static_cast<std::uint32_t>(interval);
}

} // namespace

std::string StatusLineText(const Options& options, std::uint32_t weatherTicks) {
    if (!options.WeatherAutoUpdate)
        return "Auto Weather:False";
    // Signed 64-bit, so a count past the interval goes negative instead of wrapping: interval 30
    // with 12 ticks leaves 18, interval 10 with 12 ticks leaves -2 and shows 0.
    const std::int64_t left = std::int64_t{options.UpdateInterval} - std::int64_t{weatherTicks};
    return "Auto Weather:True Interval:" + std::to_string(options.UpdateInterval) +
           " minute(s) Next update:" + std::to_string(left < 0 ? 0 : left) + " minute(s)";
}

Scheduler::Scheduler(AppContext& ctx, SchedulerTimers timers, WeatherDownload& download, Updater& updater,
                     SignatureMaker makeSignatures)
    : m_ctx(ctx), m_timers(timers), m_download(download), m_updater(updater),
      m_makeSignatures(std::move(makeSignatures)) {
    m_timers.WeatherTimer.SetInterval(kMinuteTimerMs);
    m_timers.WeatherTimer.SetActive(false);
    m_timers.WeatherTimer.SetOnTick([this] { OnWeatherTick(); });
    m_timers.SigTimer.SetInterval(kMinuteTimerMs);
    m_timers.SigTimer.SetActive(false);
    m_timers.SigTimer.SetOnTick([this] { OnSignatureTick(); });
    m_timers.ClockTimer.SetOnTick([this] { OnClockTick(); });
    // The starting point from which CatchUpStatusLine measures until the first refresh.
    m_statusRefreshedMs = m_ctx.Platform.WallClock.TickMs();
    PaceClockTimer();
}

Scheduler::~Scheduler() {
    // The timers are only referenced here and may outlive the scheduler; their callbacks capture
    // this and must be cleared.
    for (Timer* timer : {&m_timers.WeatherTimer, &m_timers.SigTimer, &m_timers.ClockTimer}) {
        timer->SetActive(false);
        timer->SetOnTick({});
    }
}

void Scheduler::Tick(Timer& timer, const std::function<void()>& work,
                     const std::function<bool()>& keepRunning) {
    // Stopped during the work so that the same timer cannot fire into it. The tick count has to
    // survive this pause, or an interval above 1 would never come due. keepRunning is asked
    // afterwards, so a setting the work changed already counts.
    timer.SetActive(false);
    Guarded(m_ctx.Platform.UserInterface, work, "Unknown error in a scheduled task");
    timer.SetActive(keepRunning());
}

void Scheduler::OnWeatherTick() {
    Timer& timer = m_timers.WeatherTimer;
    Tick(
        timer,
        [&] {
            const Options& o = m_ctx.AppSettings;
            // With an interval of 30, ticks 1 to 29 start nothing; the 30th starts a download and
            // the count begins anew. The update check below does not depend on this interval, only
            // on the timer running.
            if (IsDue(o.UpdateInterval, timer.TickCount())) {
                m_download.StartWeatherDownload();
                timer.Reset();
            }
            // LastUpdateCheck only moves with the updater's answers, so
            // until one comes every tick of the day asks again.
            if (o.AutoUpdate && m_ctx.Platform.WallClock.Today() != o.LastUpdateCheck)
                m_updater.StartCheck();
        },
        [this] { return m_ctx.AppSettings.WeatherAutoUpdate; });
}

void Scheduler::OnSignatureTick() {
    Timer& timer = m_timers.SigTimer;
    Tick(
        timer,
        [&] {
            if (IsDue(m_ctx.AppSettings.SigUpdateInterval, timer.TickCount())) {
                m_makeSignatures(m_ctx);
                timer.Reset();
            }
        },
        [this] { return m_ctx.AppSettings.AutoUpdateSig; });
}

void Scheduler::OnClockTick() {
    Timer& timer = m_timers.ClockTimer;
    Tick(
        timer,
        [&] {
            // Widened before multiplying, so a long count cannot overflow. At a pace of 1000 ms,
            // 15 ticks make up the 15 s; at the hidden pace a single tick is enough.
            const std::uint64_t sinceRefreshMs = std::uint64_t{timer.TickCount()} * timer.Interval();
            if (m_ctx.AppSettings.WeatherAutoUpdate && sinceRefreshMs >= kHiddenClockTimerMs) {
                RefreshStatusLine();
                timer.Reset();
            }
            const Clock& clock = m_ctx.Platform.WallClock;
            if (MainView& view = m_ctx.Platform.View; view.HasClock())
                view.SetClockText(clock.LongTime(clock.Now()));
        },
        [this] { return ClockTimerNeeded(); });
}

void Scheduler::RefreshStatusLine() {
    m_statusRefreshedMs = m_ctx.Platform.WallClock.TickMs();
    m_ctx.Platform.View.SetStatusText(StatusLineText(m_ctx.AppSettings, m_timers.WeatherTimer.TickCount()));
}

bool Scheduler::ClockTimerNeeded() const {
    const MainView& view = m_ctx.Platform.View;
    return view.HasClock() || view.ShowsStatus();
}

void Scheduler::PaceClockTimer() {
    Timer& timer = m_timers.ClockTimer;
    // A visible clock needs the faster pace; the status line alone makes do with the slower one.
    // With neither shown the timer stops.
    timer.SetInterval(m_ctx.Platform.View.HasClock() ? kClockTimerMs : kHiddenClockTimerMs);
    timer.SetActive(ClockTimerNeeded());
}

// The refresh that the 15 s pace would have made while the view was away:
// due when a refresh of that pace, counted from the last one, fell after
// the text the view kept.
void Scheduler::CatchUpStatusLine() {
    if (!m_ctx.AppSettings.WeatherAutoUpdate)
        return;
    const std::uint64_t sinceRefresh = m_ctx.Platform.WallClock.TickMs() - m_statusRefreshedMs;
    if (sinceRefresh < kHiddenClockTimerMs)
        return;
    // Rounds down to the last multiple of the pace. Refreshed at 100000 and now at 147000, 47000
    // ms have passed and the last paced refresh falls at 145000: a text set at 120000 is renewed,
    // one set at 146000 stays.
    const std::uint64_t lastPaced = m_statusRefreshedMs + sinceRefresh - sinceRefresh % kHiddenClockTimerMs;
    if (lastPaced < m_ctx.Platform.View.StatusTextSetAtMs())
        return;
    RefreshStatusLine();
    // The next paced refresh is counted from this one.
    m_timers.ClockTimer.Reset();
}

void Scheduler::ClockVisibilityChanged() {
    PaceClockTimer();
    MainView& view = m_ctx.Platform.View;
    if (view.ShowsStatus())
        CatchUpStatusLine();
    // Set at once, so the clock does not show an old time until the next tick.
    if (view.HasClock())
        view.SetClockText(m_ctx.Platform.WallClock.LongTime(m_ctx.Platform.WallClock.Now()));
}

void Scheduler::ApplySettings() {
    const Options& o = m_ctx.AppSettings;
    // Timers are only switched on here. A setting turned off takes effect at that timer's next
    // tick, when keepRunning answers false.
    if (o.WeatherAutoUpdate)
        m_timers.WeatherTimer.SetActive(true);
    if (o.AutoUpdateSig)
        m_timers.SigTimer.SetActive(true);
    // Refreshed whatever the setting, since the clock tick leaves the line alone once automatic
    // weather is off and "False" would otherwise not appear.
    RefreshStatusLine();
    m_updater.SetAutoCheck(o.AutoUpdate);
    ApplyConnectType(m_ctx, m_updater.Connection());
}

} // namespace nimbrel
