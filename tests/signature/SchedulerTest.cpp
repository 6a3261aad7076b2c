/*
 * Runs the scheduler on a fake clock and fake timers, so half an hour of downloads, signatures,
 * status lines and update checks passes in a loop without waiting. A test changes the settings,
 * applies them, moves time on with Seconds or Minutes, and compares the recorded lists with exact
 * seconds. Downloads and signatures are stamped from one shared second counter, which makes their
 * order comparable. Nothing ticks until ApplySettings has been called, so a test calls it before
 * it expects any work. The last tests build whole fixtures as plain objects, to compare a shown
 * clock, a hidden clock and a window in the tray side by side.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/Settings.h"
#include "signature/Scheduler.h"
#include "tests/TestSupport.h"
#include "tests/signature/FakeTimer.h"

namespace nimbrel::test {
namespace {

// Keeps each status and clock text in order instead of drawing it, so a test can count the
// refreshes as well as read the latest text.
class PanelView final : public MainView {
  public:
    explicit PanelView(const FakeClock& time) : m_time(time) {}
    void SetStatusText(const std::string& text) override {
        status.push_back(text);
        // Stamped from the same fake clock that the scheduler runs on, so the age of a text can be
        // worked out exactly in test time.
        statusSetAtMs = m_time.TickMs();
    }
    bool HasClock() const override { return clockShown; }
    // Gives three kinds of view from two flags: clock shown, status shown; clock hidden but status
    // still shown (the console); both hidden (the tray, with keepsStatusForLater set).
    bool ShowsStatus() const override { return clockShown || !keepsStatusForLater; }
    std::uint64_t StatusTextSetAtMs() const override { return statusSetAtMs; }
    void SetClockText(const std::string& text) override { clock.push_back(text); }
    void ShowWeather(const std::string&, const WeatherReport&) override {}
    void ShowSignatureText(const std::vector<std::string>&) override {}

    std::vector<std::string> status;
    std::vector<std::string> clock;
    bool clockShown = true;
    // A window in the tray, rather than a console without a clock.
    bool keepsStatusForLater = false;
    std::uint64_t statusSetAtMs = 0;

  private:
    const FakeClock& m_time;
};

// Counts the checks and never answers one, so a check that is due stays due and the count shows
// how often the scheduler asked.
class FakeUpdater final : public Updater {
  public:
    void SetAutoCheck(bool on) override { m_autoCheck = on; }
    bool AutoCheck() const override { return m_autoCheck; }
    void StartCheck() override { ++checks; }

    int checks = 0;

  private:
    bool m_autoCheck = false;
};

// Builds the expected status line from the interval and the minutes left: Line(10, 7) ends in
// "Interval:10 minute(s) Next update:7 minute(s)".
std::string Line(int interval, int next) {
    return "Auto Weather:True Interval:" + std::to_string(interval) +
           " minute(s) Next update:" + std::to_string(next) + " minute(s)";
}

// Seconds of test time drive the fake clock and the three fake timers
// together; a download the scheduler starts is answered a second later.
class SchedulerTest : public ::testing::Test {
  protected:
    // The context under test is separate from the harness's own, because it needs PanelView as its
    // view. It takes over the harness's folders before the settings are loaded.
    SchedulerTest() {
        ctx.AppDir = h.ctx.AppDir;
        ctx.TempFolder = h.ctx.TempFolder;
        LoadSettings(ctx);
    }

    void Seconds(int count) {
        for (int i = 0; i < count; ++i) {
            // The clock moves before any timer does, so a tick handler already reads the new
            // second.
            h.clock.AdvanceMs(1000);
            ++now;
            // The answer comes before the timers advance. A download started by a tick in this
            // pass is therefore still open at its end and completes in the next pass, one second
            // later.
            if (http.Busy())
                http.Complete(report);
            // The weather timer goes before the clock timer. At second 600 the download tick
            // restarts the count first, so the status refresh in that same second shows 10 minutes
            // left and not 0.
            weatherTimer.Advance(1000);
            sigTimer.Advance(1000);
            clockTimer.Advance(1000);
            if (http.started.size() > downloads.size())
                downloads.push_back(now);
        }
    }
    void Minutes(int count) { Seconds(count * 60); }
    // Takes a plain function pointer, so only lambdas without captures fit. A test that needs a
    // local value sets ctx.AppSettings and calls ApplySettings itself.
    void Settings(void (*change)(Options&)) {
        change(ctx.AppSettings);
        scheduler.ApplySettings();
    }
    // Needs at least one status text, since back() on an empty vector is undefined; call it after
    // ApplySettings.
    const std::string& Status() const { return view.status.back(); }

    // The order of these members matters: view, ctx, download and scheduler are each built from
    // members above them, and destruction in reverse order ends the scheduler before its timers,
    // updater and context.
    CoreHarness h;
    PanelView view{h.clock};
    AppContext ctx{Ports{h.store, h.clock, h.ui, h.autostart, view, h.system}};
    FakeHttpClient http;
    FakeTimer weatherTimer;
    FakeTimer sigTimer;
    FakeTimer clockTimer;
    FakeUpdater updater;
    int now = 0; // seconds since the scheduler was made
    std::vector<int> downloads;
    std::vector<int> signatures;
    std::function<void()> duringSignature = [] {};
    // The time is noted before duringSignature runs, so an attempt that throws is listed too. The
    // hook is looked up through this at each call, which lets a test replace it after the
    // scheduler has been built.
    SignatureMaker makeSignatures = [this](AppContext&) {
        signatures.push_back(now);
        duringSignature();
        return true;
    };
    WeatherDownload download{ctx, http, makeSignatures};
    Scheduler scheduler{ctx, SchedulerTimers{weatherTimer, sigTimer, clockTimer}, download, updater,
                        makeSignatures};
    const std::string report = ReadFile(DataFile("dl_KEET.TXT"));
};

TEST_F(SchedulerTest, DefaultsDownloadEveryTenAndSignEveryFiveMinutes) {
    Minutes(3);
    EXPECT_TRUE(downloads.empty()) << "nothing runs before ApplySettings";
    EXPECT_TRUE(signatures.empty());

    // Expected times count from ApplySettings. Without this reset the 180 seconds already passed
    // would put the first download at 780.
    now = 0;
    scheduler.ApplySettings();
    Minutes(30);
    EXPECT_EQ(downloads, (std::vector<int>{600, 1200, 1800}));
    EXPECT_EQ(signatures, (std::vector<int>{300, 600, 900, 1200, 1500, 1800}));
    EXPECT_TRUE(h.ui.notices.empty());
}

TEST_F(SchedulerTest, StatusLineCountsDownAndReplacesDownloadMessages) {
    scheduler.ApplySettings();
    EXPECT_EQ(Status(), Line(10, 10));
    Minutes(3);
    EXPECT_EQ(Status(), Line(10, 7));
    Minutes(7);
    EXPECT_EQ(downloads, std::vector<int>{600});
    EXPECT_EQ(Status(), Line(10, 10)) << "the refresh right after the download tick";
    // The download started at second 600 is answered at 601, which is 09:40:16 for a start at
    // 09:30:15. Its message stands through second 614, and the refresh at 615 replaces it.
    Seconds(14);
    EXPECT_EQ(Status(), "Weather Successfully downloaded 668 bytes at:09:40:16");
    Seconds(1);
    EXPECT_EQ(Status(), Line(10, 10));
    Minutes(1);
    EXPECT_EQ(Status(), Line(10, 9));
    // One refresh every 15 seconds, 45 in 675 seconds, plus ApplySettings'.
    EXPECT_EQ(std::count_if(view.status.begin(), view.status.end(),
                            [](const std::string& s) { return s.rfind("Auto Weather:", 0) == 0; }),
              46);
}

TEST_F(SchedulerTest, WeatherOffShowsFalseOnceWhileTheClockKeepsGoing) {
    Settings([](Options& o) { o.WeatherAutoUpdate = false; });
    EXPECT_EQ(view.status, std::vector<std::string>{"Auto Weather:False"});
    Minutes(30);
    EXPECT_EQ(view.status.size(), 1u);
    EXPECT_TRUE(downloads.empty());
    EXPECT_EQ(signatures.size(), 6u);
    ASSERT_EQ(view.clock.size(), 1800u);
    // The first write comes with the first tick, one second after the start, as ApplySettings
    // itself writes no clock text here.
    EXPECT_EQ(view.clock[0], "09:30:16");
    EXPECT_EQ(view.clock[1], "09:30:17");
    EXPECT_EQ(clockTimer.TickCount(), 1800u) << "off, the second count just grows";
}

// The tick at 600 still downloads, restarts the count and then stops the timer. Switching on again
// at 870 therefore waits a full ten minutes, until 1470.
TEST_F(SchedulerTest, SwitchedOffTheDueDownloadStillHappensThenTheCountIsKept) {
    scheduler.ApplySettings();
    Seconds(570);
    Settings([](Options& o) { o.WeatherAutoUpdate = false; });
    EXPECT_TRUE(weatherTimer.Active()) << "a timer stops only at its own next tick";
    Minutes(5);
    EXPECT_EQ(downloads, std::vector<int>{600});
    EXPECT_FALSE(weatherTimer.Active());

    Settings([](Options& o) { o.WeatherAutoUpdate = true; });
    Minutes(15);
    EXPECT_EQ(downloads, (std::vector<int>{600, 870 + 600}));
}

// Off at 190 and on again at 210 falls between the ticks at 180 and 240, so no tick sees the
// setting off and the timer never stops.
TEST_F(SchedulerTest, OffAndOnWithinOneMinuteKeepsTheCount) {
    scheduler.ApplySettings();
    Seconds(190);
    Settings([](Options& o) { o.WeatherAutoUpdate = false; });
    Seconds(20);
    Settings([](Options& o) { o.WeatherAutoUpdate = true; });
    Minutes(7);
    EXPECT_EQ(downloads, std::vector<int>{600});
}

TEST_F(SchedulerTest, SignatureOffStopsAtItsNextTickAndResumesFromItsCount) {
    scheduler.ApplySettings();
    Seconds(150);
    Settings([](Options& o) { o.AutoUpdateSig = false; });
    Minutes(10);
    EXPECT_TRUE(signatures.empty());
    // Ticks at 60, 120 and 180; the third still counts and then stops the timer. Resumed at 750
    // with a count of 3, the timer reaches 5 at its second tick, 870.
    EXPECT_EQ(sigTimer.TickCount(), 3u);
    Settings([](Options& o) { o.AutoUpdateSig = true; });
    Minutes(2);
    EXPECT_EQ(signatures, std::vector<int>{750 + 120});
}

TEST_F(SchedulerTest, LoweredIntervalFiresAtTheNextTickThenRestarts) {
    Settings([](Options& o) { o.UpdateInterval = 60; });
    Minutes(30);
    EXPECT_TRUE(downloads.empty());
    Settings([](Options& o) { o.UpdateInterval = 10; });
    // The count stands at 30, already past the new interval of 10. The line shows 0 and not -20,
    // and the next tick, at 1860, downloads and starts a new count.
    EXPECT_EQ(Status(), Line(10, 0));
    Minutes(11);
    EXPECT_EQ(downloads, (std::vector<int>{1860, 2460}));
}

// A count past the interval normally fires, as after lowering it, so zero and negative intervals
// need an exception or they would fire at every tick.
TEST_F(SchedulerTest, ZeroOrNegativeIntervalsTickButNeverFire) {
    for (const int interval : {0, -5}) {
        ctx.AppSettings.UpdateInterval = interval;
        ctx.AppSettings.SigUpdateInterval = interval;
        scheduler.ApplySettings();
        // Clears the tick count between the two rounds, so that each can expect exactly 30 ticks.
        weatherTimer.Reset();
        sigTimer.Reset();
        Minutes(30);
        EXPECT_TRUE(downloads.empty()) << interval;
        EXPECT_TRUE(signatures.empty()) << interval;
        EXPECT_EQ(weatherTimer.TickCount(), 30u) << interval;
        EXPECT_TRUE(sigTimer.Active()) << interval;
        EXPECT_EQ(Status(), Line(interval, 0)) << interval;
    }
}

TEST_F(SchedulerTest, DateChangeAtMidnightStartsTheUpdateCheckOnEveryTick) {
    h.clock.Set({2026, 12, 15, 23, 55, 0, 0});
    // Loading again after the clock was moved makes 15 December the day of the last check, so the
    // ticks before midnight see no new date.
    LoadSettings(ctx);
    scheduler.ApplySettings();
    EXPECT_TRUE(updater.AutoCheck());
    Minutes(4);
    EXPECT_EQ(updater.checks, 0);
    Minutes(1); // the tick at 00:00:00
    EXPECT_EQ(updater.checks, 1);
    Minutes(2); // nothing answered, so every tick asks again
    EXPECT_EQ(updater.checks, 3);
}

TEST_F(SchedulerTest, UpdateCheckNeedsAutoUpdateAndTheWeatherTimer) {
    h.clock.Set({2026, 12, 15, 23, 58, 0, 0});
    LoadSettings(ctx);
    Settings([](Options& o) { o.AutoUpdate = false; });
    EXPECT_FALSE(updater.AutoCheck());
    Minutes(5);
    EXPECT_EQ(updater.checks, 0);

    // Switching it on reloads the settings, which makes today the last check.
    h.store.WriteDWord(kSettingsKey, "AutoUpdate", 1);
    LoadSettings(ctx);
    scheduler.ApplySettings();
    Minutes(5);
    EXPECT_EQ(updater.checks, 0);

    // Moving the clock leaves the timers alone. The weather timer is still active when the setting
    // goes off, so one tick sees the new date before it stops.
    h.clock.Set({2026, 12, 17, 0, 0, 30, 0});
    Settings([](Options& o) { o.WeatherAutoUpdate = false; });
    Minutes(5);
    EXPECT_EQ(updater.checks, 1) << "the tick already due still runs, then the timer stops";
}

TEST_F(SchedulerTest, ApplySettingsHandsTheConnectionToTheUpdater) {
    Options& o = ctx.AppSettings;
    o.ProxyServer = "proxy.test";
    o.ProxyPort = 3128;
    o.ProxyUser = "ann";
    // The setting holds the password enciphered, while the updater is expected to receive it in
    // plain form.
    o.ProxyPassword = EncipherValue("s3cret", ctx.Service.Cipher);
    o.ConnectType = 2;
    scheduler.ApplySettings();
    EXPECT_EQ(updater.Connection().Mode, ConnectionMode::Proxy);
    EXPECT_EQ(updater.Connection().ProxyPassword, "s3cret");
    // Type 9 is tried right after type 2 and still gives Proxy. Type 1 then gives Direct, with the
    // proxy server handed over all the same.
    o.ConnectType = 9;
    scheduler.ApplySettings();
    EXPECT_EQ(updater.Connection().Mode, ConnectionMode::Proxy);
    o.ConnectType = 1;
    scheduler.ApplySettings();
    EXPECT_EQ(updater.Connection().Mode, ConnectionMode::Direct);
    EXPECT_EQ(updater.Connection().ProxyServer, "proxy.test");
}

TEST_F(SchedulerTest, ErrorInATickIsReportedAndTheTimerRunsOn) {
    bool fail = true;
    duringSignature = [&] {
        // exchange returns the old value and stores false, so only the first attempt, at 300,
        // throws. The retry at 360 succeeds, and the next signature follows five minutes later, at
        // 660.
        if (std::exchange(fail, false))
            throw std::runtime_error("Cannot write sigs/SIG_nb_html.htm");
    };
    scheduler.ApplySettings();
    Minutes(11);
    EXPECT_EQ(h.ui.errors, std::vector<std::string>{"Cannot write sigs/SIG_nb_html.htm"});
    EXPECT_TRUE(sigTimer.Active());
    // The failed tick reset nothing, so the next minute tries again.
    EXPECT_EQ(signatures, (std::vector<int>{300, 360, 660}));
}

TEST_F(SchedulerTest, SignatureTimerStandsStillWhileItsHandlerWaits) {
    bool boxOpen = false;
    duringSignature = [&] {
        if (std::exchange(boxOpen, true))
            return;
        const std::size_t clockBefore = view.clock.size();
        // Runs time on from inside the signature handler. The signature timer gains nothing from
        // these 120 seconds, so the second signature comes at 720 and not at 600.
        Minutes(2); // a modal box open for two minutes
        EXPECT_EQ(view.clock.size(), clockBefore + 120) << "the clock keeps running";
    };
    scheduler.ApplySettings();
    Minutes(13);
    EXPECT_EQ(signatures, (std::vector<int>{300, 300 + 120 + 300}));
}

// Half an hour of one scheduler with the clock shown or hidden from the start.
class HalfHourRun : public SchedulerTest {
  public:
    struct Outcome {
        std::vector<int> downloads, signatures;
        std::vector<std::string> status;
        std::size_t clockWrites;
        std::uint32_t clockInterval;
    };
    explicit HalfHourRun(bool clockShown, bool keepsStatusForLater = false) {
        view.clockShown = clockShown;
        view.keepsStatusForLater = keepsStatusForLater;
        // The visibility is announced before the settings are applied, so the clock timer has the
        // right interval from second 0. With the clock shown, this call also writes the time at
        // once.
        scheduler.ClockVisibilityChanged();
        scheduler.ApplySettings();
        Minutes(30);
    }
    Outcome Result() const {
        // Returns copies, so an outcome stays as it was when the run moves on.
        return {downloads, signatures, view.status, view.clock.size(), clockTimer.Interval()};
    }
    // The window comes back: the clock ticks every second again.
    Outcome Show() {
        view.clockShown = true;
        scheduler.ClockVisibilityChanged();
        Seconds(2);
        return Result();
    }
    // The status text on view after another COUNT seconds.
    std::string StatusAfter(int count) {
        // A count of 0 moves no time and just reads the latest text.
        Seconds(count);
        return view.status.back();
    }
    // A status text from elsewhere, as the update check sends.
    void Message(const std::string& text) { view.SetStatusText(text); }
    // The window shows again; the status text it shows at once.
    std::string Return() {
        view.clockShown = true;
        scheduler.ClockVisibilityChanged();
        return view.status.back();
    }
    bool ClockTimerActive() const { return clockTimer.Active(); }
    std::uint32_t ClockInterval() const { return clockTimer.Interval(); }
    // The base class leaves TestBody pure virtual; this empty body allows the fixture to be
    // created as an ordinary object, several in one test.
    void TestBody() override {}
};

TEST(SchedulerClockTest, HiddenClockTicksEveryFifteenSecondsForTheSameWork) {
    HalfHourRun shownRun(true);
    HalfHourRun hiddenRun(false);
    const auto shown = shownRun.Result();
    const auto hidden = hiddenRun.Result();
    EXPECT_EQ(shown.clockInterval, kClockTimerMs);
    EXPECT_EQ(hidden.clockInterval, kHiddenClockTimerMs);
    EXPECT_EQ(hidden.downloads, shown.downloads);
    EXPECT_EQ(hidden.signatures, shown.signatures);
    EXPECT_EQ(hidden.status, shown.status);
    EXPECT_EQ(shown.clockWrites, 1801u) << "the time at once, then every second";
    EXPECT_EQ(hidden.clockWrites, 0u);

    const auto again = hiddenRun.Show();
    EXPECT_EQ(again.clockInterval, kClockTimerMs);
    // One write at once when the clock returns, then one for each of the two seconds.
    EXPECT_EQ(again.clockWrites, 3u);
}

// A window in the tray keeps its status texts for later: the clock timer
// rests, and the window comes back to the text the 15 s refresh would have
// left (a console without a clock refreshes every 15 s and is the model).
TEST(SchedulerClockTest, InTheTrayTheClockRestsAndTheStatusIsCaughtUpOnReturn) {
    HalfHourRun console(false);
    HalfHourRun tray(false, true);
    EXPECT_FALSE(tray.ClockTimerActive());
    const auto away = tray.Result();
    EXPECT_EQ(away.downloads, console.Result().downloads);
    EXPECT_EQ(away.signatures, console.Result().signatures);
    EXPECT_EQ(std::count(away.status.begin(), away.status.end(), Line(10, 10)), 1)
        << "only ApplySettings' line, no refresh while away";

    // The download at 1800 s reports at 1801 s; a message comes at 1808 s.
    for (const int later : {5, 12, 20, 30, 125}) {
        SCOPED_TRACE(later);
        HalfHourRun model(false);
        HalfHourRun back(false, true);
        for (HalfHourRun* run : {&model, &back}) {
            // Both runs stop at 8 seconds for the message, or earlier if the window returns before
            // that; the remaining seconds follow below.
            run->StatusAfter(std::min(later, 8));
            if (later >= 8)
                run->Message("AutoUpdate: no answer");
        }
        // At 5 s the download report still stands, and at 12 s the message does. At 20 s the
        // refresh of second 1815 has replaced it with Line(10, 10). At 125 s two more weather
        // ticks have passed, which gives Line(10, 8).
        const std::string expected = model.StatusAfter(later - std::min(later, 8));
        back.StatusAfter(later - std::min(later, 8));
        EXPECT_EQ(back.Return(), expected);
        EXPECT_TRUE(back.ClockTimerActive());
        EXPECT_EQ(back.ClockInterval(), kClockTimerMs);
    }
}

} // namespace
} // namespace nimbrel::test
