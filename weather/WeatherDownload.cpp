/*
 * Runs one weather download over a list of sources, as the listener of the HTTP component.
 * StartWeatherDownload resets the per-download state and prepares the first source; the
 * component's events then drive the rest. A body that yields a report goes from OnDone to
 * AcceptReport, while other endings go to SourceFailed, which either starts the next source or
 * gives up. Both paths close with Finish. m_current must name the source the running request was
 * prepared for, because OnDone has that source interpret the body.
 */
#include "weather/WeatherDownload.h"

#include <filesystem>

#include "core/ErrorBoundary.h"
#include "core/InfoBox.h"
#include "platform/TextFile.h"
#include "weather/ReportParser.h"
#include "weather/WeatherDownloadRequest.h"

namespace nimbrel {

namespace {

// A source is not asked with less time than this left: it could hardly answer.
constexpr std::uint64_t kLeastTimeForASourceMs = 1000;

std::uint64_t DeadlineMs(const ServiceSettings& service) {
    const std::chrono::milliseconds deadline = DownloadDeadlineFor(service.DownloadDeadline);
    return static_cast<std::uint64_t>(deadline.count());
}

} // namespace

std::string TrayHint(const std::string& cityState, const WeatherReport& report) {
    const std::string& first = report.Weather != kNotAvailable ? report.Weather : report.SkyConditions;
    return first + ", " + report.Temperature + "\r\n" + cityState;
}

// 404 gives "HTTP Error #404: Document not found", while a status without its own text, such as
// 503, gives just "HTTP Error #503".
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

WeatherDownload::WeatherDownload(AppContext& ctx, HttpClient& http, SignatureMaker makeSignatures,
                                 ReportSources sources)
    : m_ctx(ctx), m_http(http), m_makeSignatures(std::move(makeSignatures)), m_sources(std::move(sources)) {
    m_http.SetListener(this);
}

WeatherDownload::~WeatherDownload() {
    // The component is held by reference and can outlive this object, so it must not keep a
    // pointer to a destroyed listener.
    m_http.SetListener(nullptr);
}

void WeatherDownload::StartWeatherDownload() {
    // While a download runs the component drops the start, and the running
    // download goes on with the sources it has.
    if (m_http.Busy() || m_sources.empty()) {
        m_http.Start();
        return;
    }
    m_current = 0;
    m_firstFailure.clear();
    m_servedBy.clear();
    // Must be set before PrepareSource, which subtracts it to find the time left.
    m_startedAtMs = m_ctx.Platform.WallClock.TickMs();
    PrepareSource(0);
    m_http.Start();
}

void WeatherDownload::PrepareSource(std::size_t index) {
    HttpRequestSettings& request = m_http.Request();
    m_sources[index]->PrepareRequest(m_ctx, request);
    request.Referrer = m_ctx.Service.HomePageAddress;
    ApplyConnectType(m_ctx, request.Connection);
    const std::uint64_t elapsed = m_ctx.Platform.WallClock.TickMs() - m_startedAtMs;
    const std::uint64_t deadline = DeadlineMs(m_ctx.Service);
    // All sources share one deadline: with 30000 ms allowed and 12000 gone, this source gets
    // 18000. The comparison keeps the unsigned subtraction from wrapping once the deadline has
    // passed.
    request.TimeLimit = std::chrono::milliseconds(elapsed < deadline ? deadline - elapsed : 0);
}

bool WeatherDownload::NextSourceHasTime() const {
    if (m_current + 1 >= m_sources.size())
        return false;
    const std::uint64_t elapsed = m_ctx.Platform.WallClock.TickMs() - m_startedAtMs;
    // Adding to elapsed, not subtracting from the deadline, avoids unsigned wrap-around. With a
    // 30000 ms deadline, 29000 elapsed still passes and 29001 does not.
    return elapsed + kLeastTimeForASourceMs <= DeadlineMs(m_ctx.Service);
}

void WeatherDownload::SourceFailed(std::function<void()> showFailure) {
    // The message is kept, not shown, so a later source that serves leaves no trace of the
    // failure. An empty function means there is nothing to show.
    if (m_current == 0 && showFailure)
        m_firstFailure.push_back(std::move(showFailure));
    if (NextSourceHasTime()) {
        ++m_current;
        PrepareSource(m_current);
        m_http.StartWhenDone();
        // Finish is skipped here because the download goes on; the outcome handler hears once,
        // from the last source asked.
        return;
    }
    // Guarded so that an exception while showing a message cannot keep Finish from running; the
    // result is ignored.
    Guarded([this] {
        for (const std::function<void()>& show : m_firstFailure)
            show();
        return false;
    });
    Finish(false);
}

bool WeatherDownload::AcceptReport(std::size_t size, std::string_view report) {
    // Comes first so that, if storing throws, m_servedBy stays empty and no success text appears.
    StoreReport(report);
    m_servedBy = m_sources[m_current]->Name();
    const Clock& clock = m_ctx.Platform.WallClock;
    SetStatus("Weather Successfully downloaded " + std::to_string(size) +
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
    // SigOnStart counts only while one of the two flags is set, as the check above has already
    // returned otherwise. With only the startup flag set and SigOnStart off, nothing is written
    // and the flags are still cleared.
    if ((m_ctx.AppSettings.SigOnStart || flags.SignatureRequested) && !m_makeSignatures(m_ctx))
        return false;
    if (flags.SignatureRequested)
        ShowInfoBox(m_ctx, kSigCreatedText, kSigCreatedValue);
    flags = RequestFlags{};
    return true;
}

void WeatherDownload::SetStatus(const std::string& text) {
    m_ctx.Platform.View.SetStatusText(text);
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

void WeatherDownload::OnDone(std::string_view, std::size_t size, std::string_view body) {
    std::optional<std::string> report;
    // An exception in ReportOf counts as no report, so the next source gets its turn.
    if (!Guarded([&] { return (report = m_sources[m_current]->ReportOf(m_ctx, body)).has_value(); })) {
        // A success status says nothing about the body: an error page or
        // garbage must not replace the last good report. An empty body
        // shows nothing at all.
        SourceFailed(body.empty() ? std::function<void()>() : [this] { SetStatus(kNoReportText); });
        return;
    }
    // A failure from here on, such as an unwritten signature file, ends the download as not
    // completed without asking another source.
    Finish(Guarded([&] { return AcceptReport(size, *report); }));
}

void WeatherDownload::OnHttpError(int status) {
    // The status is captured by value because the message may be shown long after this handler has
    // returned.
    SourceFailed([this, status] { SetStatus(HttpErrorText(status)); });
}
void WeatherDownload::OnHostUnreachable() {
    SourceFailed([this] { SetStatus("Host Unreachable"); });
}
void WeatherDownload::OnConnLost() {
    SourceFailed([this] { SetStatus("Connection Lost"); });
}
void WeatherDownload::OnOutputFileError() {
    SourceFailed([this] { SetStatus("Error writing weather.dat"); });
}
void WeatherDownload::OnAborted() {
    SourceFailed([this] { SetStatus("Transfer Aborted"); });
}
void WeatherDownload::OnWaitTimeoutExpired() {
    SourceFailed([this] { SetStatus("Timed Out"); });
}

// Not the end of a transfer: the event that ends it follows, and its text
// is the one that stays.
void WeatherDownload::OnDoneInterrupted() {
    // Only recorded: calling SourceFailed here would advance the source now and again at the
    // ending event.
    if (m_current == 0)
        m_firstFailure.emplace_back([this] { SetStatus("On Done Interrupted"); });
}

} // namespace nimbrel
