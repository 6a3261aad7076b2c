#pragma once

#include <functional>
#include <memory>

#include "core/AppContext.h"
#include "core/HttpClient.h"
#include "core/Timer.h"
#include "core/Updater.h"
#include "signature/Scheduler.h"
#include "weather/WeatherDownload.h"

namespace nimbrel {

// What the program's unattended work runs on. QtServiceParts gives the real
// ones; a test hands in fakes.
struct ServiceParts {
    std::unique_ptr<HttpClient> Http;
    std::unique_ptr<Timer> WeatherTimer;
    std::unique_ptr<Timer> SigTimer;
    std::unique_ptr<Timer> ClockTimer;
    std::unique_ptr<Updater> UpdateCheck;
    SignatureMaker MakeSignatures; // GenerateSignaturesReporting, or a test's stand-in
};

// The one place a weather download is made: for the program's services and
// for the single download of `nimbrel-cli fetch`.
std::unique_ptr<WeatherDownload> MakeWeatherDownload(AppContext& ctx, HttpClient& http,
                                                     SignatureMaker makeSignatures);

// Qt network with the limits of ctx.Service, Qt timers and the signature
// generator, around the given update check. Made after the settings are
// loaded, since the download limits come from them.
ServiceParts QtServiceParts(const AppContext& ctx, std::unique_ptr<Updater> updateCheck);

// The running program's work below the shell: the HTTP client, the three
// timers, the weather download, the scheduler and the update check, wired
// once for the tray program, `nimbrel-cli run` and the settings harness.
// The shell only starts it and shows what it reports through the context's
// ports.
class ProgramServices {
  public:
    // Throws std::invalid_argument when a part is missing.
    ProgramServices(AppContext& ctx, ServiceParts parts);
    ~ProgramServices();
    ProgramServices(const ProgramServices&) = delete;
    ProgramServices& operator=(const ProgramServices&) = delete;

    WeatherDownload& Download() { return *m_download; }
    Scheduler& Schedule() { return *m_scheduler; }
    Updater& UpdateCheck() { return *m_parts.UpdateCheck; }
    Timer& ClockTimer() { return *m_parts.ClockTimer; }

    // Run after every signature run of the download and the scheduler (the
    // tray offers the mail-client set-up there); empty, nothing runs.
    void SetAfterSignatures(std::function<void()> hook) { m_afterSignatures = std::move(hook); }

  private:
    SignatureMaker ThenAfterSignatures(SignatureMaker make);

    ServiceParts m_parts;
    std::function<void()> m_afterSignatures;
    std::unique_ptr<WeatherDownload> m_download;
    std::unique_ptr<Scheduler> m_scheduler;
};

} // namespace nimbrel
