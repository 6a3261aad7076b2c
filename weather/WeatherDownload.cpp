#include "weather/WeatherDownload.h"

#include <filesystem>

#include "core/ErrorBoundary.h"
#include "core/InfoBox.h"
#include "platform/TextFile.h"
#include "weather/ReportParser.h"
#include "weather/WeatherDownloadRequest.h"

namespace nimbrel {

std::string TrayHint(const std::string& cityState, const WeatherReport& report) {
    const std::string& first = report.Weather != kNotAvailable ? report.Weather : report.SkyConditions;
    return first + ", " + report.Temperature + "\r\n" + cityState;
}

std::string HttpErrorText(int status) {
    std::string detail;
    switch (status) {
    case 404:
        detail = "404: Document not found";
        break;
    case 500:
        detail = "500: CGI script failed";
        break;
    default:
        detail = std::to_string(status);
        break;
    }
    return "HTTP Error #" + detail;
}

WeatherDownload::WeatherDownload(AppContext& ctx, HttpClient& http, SignatureMaker makeSignatures)
    : m_ctx(ctx), m_http(http), m_makeSignatures(std::move(makeSignatures)) {
    m_http.SetListener(this);
}

WeatherDownload::~WeatherDownload() {
    m_http.SetListener(nullptr);
}

void WeatherDownload::StartWeatherDownload() {
    HttpRequestSettings& request = m_http.Request();
    request.Url = WeatherRequestUrl(m_ctx);
    request.Referrer = m_ctx.Service.HomePageAddress;
    request.UserAgent = UserAgentText(m_ctx);
    ApplyConnectType(m_ctx, request.Connection);
    m_http.Start();
}

bool WeatherDownload::AcceptDownload(std::string_view contentType, std::size_t size, std::string_view body) {
    (void)contentType;
    if (body.empty())
        return false;
    // A success status says nothing about the body: an error page or garbage
    // must not replace the last good report.
    if (!IsDecodedReport(body)) {
        m_ctx.Platform.View.SetStatusText(kNoReportText);
        return false;
    }
    StoreReport(body);
    const Clock& clock = m_ctx.Platform.WallClock;
    m_ctx.Platform.View.SetStatusText("Weather Successfully downloaded " + std::to_string(size) +
                                      " bytes at:" + clock.LongTime(clock.Now()));
    m_ctx.Platform.View.ShowWeather(m_ctx.AppSettings.CityState, m_ctx.Report);
    return ServeRequests();
}

void WeatherDownload::StoreReport(std::string_view body) {
    WriteFileAtomic(std::filesystem::path(m_ctx.TempFolder) / kReportFileName, body);
    ReadWeatherReport(m_ctx);
}

bool WeatherDownload::ServeRequests() {
    RequestFlags& flags = m_ctx.Requests;
    if (!flags.StartupDownloadPending && !flags.SignatureRequested)
        return true;
    if ((m_ctx.AppSettings.SigOnStart || flags.SignatureRequested) && !m_makeSignatures(m_ctx))
        return false;
    if (flags.SignatureRequested)
        ShowInfoBox(m_ctx, kSigCreatedText, kSigCreatedValue);
    flags = RequestFlags{};
    return true;
}

void WeatherDownload::ShowHttpError(int status) {
    m_ctx.Platform.View.SetStatusText(HttpErrorText(status));
}
void WeatherDownload::ShowHostUnreachable() {
    m_ctx.Platform.View.SetStatusText("Host Unreachable");
}
void WeatherDownload::ShowConnectionLost() {
    m_ctx.Platform.View.SetStatusText("Connection Lost");
}
void WeatherDownload::ShowOutputFileError() {
    m_ctx.Platform.View.SetStatusText("Error writing weather.dat");
}
void WeatherDownload::ShowDoneInterrupted() {
    m_ctx.Platform.View.SetStatusText("On Done Interrupted");
}
void WeatherDownload::ShowAborted() {
    m_ctx.Platform.View.SetStatusText("Transfer Aborted");
}
void WeatherDownload::ShowTimedOut() {
    m_ctx.Platform.View.SetStatusText("Timed Out");
}

bool WeatherDownload::Guarded(const std::function<bool()>& handler) {
    return GuardedValue(m_ctx.Platform.UserInterface, handler,
                        "Unknown error while handling the weather download")
        .value_or(false);
}

void WeatherDownload::Finish(bool completed) {
    if (m_onOutcome)
        m_onOutcome(completed);
}

void WeatherDownload::OnDone(std::string_view contentType, std::size_t size, std::string_view body) {
    Finish(Guarded([&] { return AcceptDownload(contentType, size, body); }));
}

void WeatherDownload::Failed(const std::function<void()>& handler) {
    Guarded([&] {
        handler();
        return false;
    });
    Finish(false);
}

void WeatherDownload::OnHttpError(int status) {
    Failed([&] { ShowHttpError(status); });
}
void WeatherDownload::OnHostUnreachable() {
    Failed([&] { ShowHostUnreachable(); });
}
void WeatherDownload::OnConnLost() {
    Failed([&] { ShowConnectionLost(); });
}
void WeatherDownload::OnOutputFileError() {
    Failed([&] { ShowOutputFileError(); });
}
void WeatherDownload::OnAborted() {
    Failed([&] { ShowAborted(); });
}
void WeatherDownload::OnWaitTimeoutExpired() {
    Failed([&] { ShowTimedOut(); });
}

// Not the end of a transfer: the event that ends it follows.
void WeatherDownload::OnDoneInterrupted() {
    Guarded([&] {
        ShowDoneInterrupted();
        return false;
    });
}

} // namespace nimbrel
