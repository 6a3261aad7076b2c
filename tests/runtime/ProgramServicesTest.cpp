/*
 * Checks how the program's parts are put together: the services refuse an incomplete set, the
 * schedule and the download run on the parts handed in, and the context uses the given paths and
 * shell objects. PartsRig hands over ownership of the fakes but keeps raw pointers, through which
 * a test advances time and completes requests. The signature maker and the hook after it write to
 * one shared list, so its order shows which ran when.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/Settings.h"
#include "runtime/ProgramContext.h"
#include "runtime/ProgramServices.h"
#include "tests/TestSupport.h"
#include "tests/signature/FakeTimer.h"

namespace nimbrel::test {
namespace {

constexpr std::uint32_t kMinuteMs = 60000;

// The parts a test keeps its hands on after handing them to the services.
struct PartsRig {
    // Declared before the services in a test, the rig outlives them, as it must: they refer to its
    // context. The raw pointers below are valid only while the services own the fakes.
    CoreHarness h;
    FakeHttpClient* http = nullptr;
    FakeTimer* weatherTimer = nullptr;
    FakeTimer* sigTimer = nullptr;
    std::vector<std::string> calls;

    // The signature callback captures this rig, so the rig must stay where it is once the parts
    // are handed out.
    ServiceParts Parts() {
        ServiceParts parts;
        parts.Http = Keep(std::make_unique<FakeHttpClient>(), http);
        parts.WeatherTimer = Keep(std::make_unique<FakeTimer>(), weatherTimer);
        parts.SigTimer = Keep(std::make_unique<FakeTimer>(), sigTimer);
        parts.ClockTimer = std::make_unique<FakeTimer>();
        parts.UpdateCheck = std::make_unique<NoUpdateCheck>();
        parts.MakeSignatures = [this](AppContext&) {
            calls.push_back("signatures");
            return true;
        };
        return parts;
    }

    // Notes the address before ownership moves on; returning the parameter moves it, and the
    // object itself stays in place, so the kept pointer still fits.
    template <typename T> static std::unique_ptr<T> Keep(std::unique_ptr<T> part, T*& kept) {
        kept = part.get();
        return part;
    }
};

TEST(ProgramServices, RefusesToStartWithoutEveryPart) {
    const std::vector<std::pair<const char*, void (*)(ServiceParts&)>> missing = {
        {"http", [](ServiceParts& p) { p.Http.reset(); }},
        {"weather timer", [](ServiceParts& p) { p.WeatherTimer.reset(); }},
        {"signature timer", [](ServiceParts& p) { p.SigTimer.reset(); }},
        {"clock timer", [](ServiceParts& p) { p.ClockTimer.reset(); }},
        {"update check", [](ServiceParts& p) { p.UpdateCheck.reset(); }},
    };
    // A fresh rig per round, because the parts are moved away; exactly one part is missing each
    // time, and the trace names it.
    for (const auto& [name, drop] : missing) {
        SCOPED_TRACE(name);
        PartsRig rig;
        ServiceParts parts = rig.Parts();
        drop(parts);
        EXPECT_THROW(ProgramServices(rig.h.ctx, std::move(parts)), std::invalid_argument);
    }
}

// The download and the scheduler are made on the parts handed in, and every
// signature run of either is followed by the shell's hook while one is set.
TEST(ProgramServices, TheScheduleAndTheDownloadRunOnTheGivenParts) {
    PartsRig rig;
    rig.h.ctx.AppSettings.UpdateInterval = 2;
    rig.h.ctx.AppSettings.SigUpdateInterval = 3;
    ProgramServices services(rig.h.ctx, rig.Parts());
    services.SetAfterSignatures([&] { rig.calls.push_back("after"); });
    // Has to come before time is advanced: a FakeTimer ignores Advance() while it is inactive or
    // its interval is 0.
    services.Schedule().ApplySettings();

    // 2 * 60000 ms are the two minutes of UpdateInterval, so one request is due; the signature
    // timer has its own time and does not move.
    rig.weatherTimer->Advance(2 * kMinuteMs);
    ASSERT_EQ(rig.http->started.size(), 1u);
    EXPECT_NE(rig.http->started[0].Url.find("KEET"), std::string::npos) << rig.http->started[0].Url;
    // Set while the request is still open, so the completed download is what makes the signatures.
    rig.h.ctx.Requests.SignatureRequested = true;
    rig.http->Complete(ReadFile(DataFile("dl_KEET.TXT")));
    EXPECT_EQ(rig.h.ctx.Report.Weather, "Light Rain; Mist");
    EXPECT_EQ(rig.calls, (std::vector<std::string>{"signatures", "after"}));

    rig.sigTimer->Advance(3 * kMinuteMs);
    EXPECT_EQ(rig.calls, (std::vector<std::string>{"signatures", "after", "signatures", "after"}));

    // An empty function takes the hook away: the next run adds "signatures" alone, making 4 + 1 =
    // 5 entries.
    services.SetAfterSignatures({});
    rig.sigTimer->Advance(3 * kMinuteMs);
    EXPECT_EQ(rig.calls.back(), "signatures");
    EXPECT_EQ(rig.calls.size(), 5u);
}

TEST(ProgramContext, WiresTheContextToItsPathsStoreAndShell) {
    // Declared first and so destroyed last: the program context goes before the folders its store
    // lies in.
    IsolatedEnvironment env;
    FakeUi ui;
    FakeClock clock;
    RecordingView view;
    FakeSystemState system;
    AppPaths paths;
    paths.AppDir = env.AppDir().string() + "/";
    paths.TempFolder = (env.CacheHome() / "nimbrel").string();
    paths.StoreFile = env.ConfigHome() / "nimbrel" / "registry.sqlite3";
    paths.AutostartFolder = env.ConfigHome() / "autostart";

    ProgramContext program(paths, ShellPorts{ui, clock, view, system}, "/opt/nimbrel/bin/nimbrel");
    AppContext& ctx = program.Context();
    EXPECT_EQ(ctx.AppDir, paths.AppDir);
    EXPECT_EQ(ctx.TempFolder, paths.TempFolder);
    EXPECT_EQ(ctx.ProgramFile, "/opt/nimbrel/bin/nimbrel");
    EXPECT_TRUE(ctx.RefreshSignatureCopies);
    // Addresses are compared, not values: the context must refer to the shell's own objects, not
    // to copies.
    EXPECT_EQ(&ctx.Platform.UserInterface, &ui);
    EXPECT_EQ(&ctx.Platform.WallClock, &clock);
    EXPECT_EQ(&ctx.Platform.View, &view);
    EXPECT_EQ(&ctx.Platform.SettingsStore, &program.SettingsStore());

    // Writes through the platform interfaces and then looks on disk, which shows that the store
    // and the autostart entry end up under the given paths.
    ctx.Platform.SettingsStore.CreateKey(kSettingsKey);
    ctx.Platform.SettingsStore.WriteString(kSettingsKey, "CityState", "Portland, Oregon");
    EXPECT_TRUE(std::filesystem::exists(paths.StoreFile));
    ctx.Platform.Autostart.Set(kRunEntryName, ctx.ProgramFile);
    EXPECT_TRUE(std::filesystem::exists(paths.AutostartFolder / "nimbrel.desktop"));
}

} // namespace
} // namespace nimbrel::test
