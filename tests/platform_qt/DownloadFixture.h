#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "core/Settings.h"
#include "platform/qt/QtHttpClient.h"
#include "tests/TestSupport.h"
#include "tests/platform_qt/FakeHttpServer.h"
#include "tests/platform_qt/QtTestApp.h"
#include "weather/WeatherDownload.h"

namespace nimbrel::test {

struct QtAppFirst {
    QtAppFirst() { EnsureQtApp(); }
};

// The limits of the program (60 s, 120 s in all), shortened so a hung
// server costs a test a fraction of a second.
inline QtHttpLimits ShortLimits() {
    using std::chrono::milliseconds;
    return QtHttpLimits{.AnswerTimeout = milliseconds(300),
                        .StallTimeout = milliseconds(300),
                        .Deadline = milliseconds(1500),
                        .MaxBodyBytes = std::size_t{1} << 20};
}

// The real download component and handlers against a server on 127.0.0.1
// that the address settings name for all three sources.
class DownloadFixture : public ::testing::Test {
  protected:
    DownloadFixture() {
        h.store.WriteString(kSettingsKey, "WeatherServiceAddress", server.ServiceAddress());
        h.store.WriteString(kSettingsKey, "RawServiceAddress", server.RawServiceAddress());
        h.store.WriteString(kSettingsKey, "AviationWeatherAddress", server.AviationWeatherAddress());
        LoadSettings(h.ctx);
        // The whole download, every source included, about as long as one
        // transfer may take here.
        h.ctx.Service.DownloadDeadline = 2;
        download.SetOnOutcome([this](bool completed) { outcomes.push_back(completed); });
    }

    // Starts a download and waits for the end of its transfer.
    void Fetch() {
        const std::size_t before = outcomes.size();
        download.StartWeatherDownload();
        ASSERT_TRUE(WaitUntil([&] { return outcomes.size() > before; })) << "no outcome";
        ASSERT_TRUE(WaitUntil([&] { return !http.Busy(); }));
    }
    void RequestSignature() {
        h.ctx.Requests.SignatureRequested = true;
        download.StartWeatherDownload();
    }
    std::filesystem::path ReportFile() const {
        return std::filesystem::path(h.ctx.TempFolder) / "weather.dat";
    }

    QtAppFirst app;
    CoreHarness h;
    FakeHttpServer server;
    QtHttpClient http{ShortLimits()};
    int signatures = 0;
    std::function<void()> duringSignature = [] {};
    WeatherDownload download{h.ctx, http, [this](AppContext&) {
                                 ++signatures;
                                 duringSignature();
                                 return true;
                             }};
    std::vector<bool> outcomes;
    const std::string keet = ReadFile(DataFile("dl_KEET.TXT"));
};

} // namespace nimbrel::test
