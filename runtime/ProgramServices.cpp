/*
 * Checks the parts it is given, wraps the signature maker so that a hook follows each run, and
 * builds the download and then the scheduler on top. Both hold on to the parts, so these must
 * outlive them.
 */
#include "runtime/ProgramServices.h"

#include <stdexcept>
#include <utility>

#include "platform/qt/QtHttpClient.h"
#include "platform/qt/QtTimer.h"
#include "signature/SignatureGenerator.h"

namespace nimbrel {

namespace {

// Runs before any part is dereferenced. MakeSignatures is not among the tested parts and may be
// empty.
ServiceParts Checked(ServiceParts parts) {
    if (!parts.Http || !parts.WeatherTimer || !parts.SigTimer || !parts.ClockTimer || !parts.UpdateCheck)
        throw std::invalid_argument("the program's services need every one of their parts");
    return parts;
}

} // namespace

std::unique_ptr<WeatherDownload> MakeWeatherDownload(AppContext& ctx, HttpClient& http,
                                                     SignatureMaker makeSignatures) {
    return std::make_unique<WeatherDownload>(ctx, http, std::move(makeSignatures));
}

ServiceParts QtServiceParts(const AppContext& ctx, std::unique_ptr<Updater> updateCheck) {
    ServiceParts parts;
    parts.Http = std::make_unique<QtHttpClient>(HttpLimitsFor(ctx.Service));
    parts.WeatherTimer = std::make_unique<QtTimer>();
    parts.SigTimer = std::make_unique<QtTimer>();
    parts.ClockTimer = std::make_unique<QtTimer>();
    parts.UpdateCheck = std::move(updateCheck);
    parts.MakeSignatures = GenerateSignaturesReporting;
    return parts;
}

ProgramServices::ProgramServices(AppContext& ctx, ServiceParts parts) : m_parts(Checked(std::move(parts))) {
    // Wrapped before it is handed out, so the download and the scheduler both get the version that
    // runs the hook.
    m_parts.MakeSignatures = ThenAfterSignatures(std::move(m_parts.MakeSignatures));
    m_download = MakeWeatherDownload(ctx, *m_parts.Http, m_parts.MakeSignatures);
    m_scheduler = std::make_unique<Scheduler>(
        ctx, SchedulerTimers{*m_parts.WeatherTimer, *m_parts.SigTimer, *m_parts.ClockTimer}, *m_download,
        *m_parts.UpdateCheck, m_parts.MakeSignatures);
}

// The scheduler and the download go before the parts they use.
ProgramServices::~ProgramServices() {
    m_scheduler.reset();
    m_download.reset();
}

SignatureMaker ProgramServices::ThenAfterSignatures(SignatureMaker make) {
    // An empty maker stays empty; wrapped, it would look callable and throw when run.
    if (!make)
        return make;
    return [this, make = std::move(make)](AppContext& ctx) {
        const bool made = make(ctx);
        // Looked up at each run, so a hook set after construction still counts. It runs even when
        // the maker answered false, but not when it threw.
        if (m_afterSignatures)
            m_afterSignatures();
        return made;
    };
}

} // namespace nimbrel
