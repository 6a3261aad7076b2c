#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/AppContext.h"
#include "core/HttpClient.h"
#include "weather/ReportSources.h"

namespace nimbrel {

inline constexpr const char* kSigCreatedText = "New Sig Created!";
inline constexpr const char* kSigCreatedValue = "ShowSigCreated";
inline constexpr const char* kNoReportText = "The weather service sent no weather report";

// Writes every signature file; GenerateSignaturesReporting in the program.
// Answers whether every file was written, having told the user what was
// not. Injected because the signature subsystem sits above this one.
using SignatureMaker = std::function<bool(AppContext&)>;

// The tray icon's tooltip after a download: the weather (or, when the report
// has none, the sky) with the temperature, then the place on a new line.
std::string TrayHint(const std::string& cityState, const WeatherReport& report);

std::string HttpErrorText(int status);

// Fetches the configured station's report with the download component and
// handles every outcome: report file, report, main window, the signature
// requests. The tray's main window and nimbrel-cli both drive one of these.
//
// The sources are asked in turn, each only when the one before could not
// serve the station (an HTTP error, no answer, a lost connection, too much,
// no report for it), all within the download's deadline. A source that
// serves completes the download as the decoded folder's report does; when
// none serves, the outcome is the first source's.
class WeatherDownload final : private HttpListener {
  public:
    // Told once at the end of every download whether its report was stored
    // and read and its requests served without an error.
    using OutcomeHandler = std::function<void(bool completed)>;

    WeatherDownload(AppContext& ctx, HttpClient& http, SignatureMaker makeSignatures,
                    ReportSources sources = StandardReportSources());
    ~WeatherDownload() override;
    WeatherDownload(const WeatherDownload&) = delete;
    WeatherDownload& operator=(const WeatherDownload&) = delete;

    // Sets the component up for the first source and starts it; returns at
    // once. Dropped by the component while a download runs.
    void StartWeatherDownload();
    void SetOnOutcome(OutcomeHandler handler) { m_onOutcome = std::move(handler); }
    // The name of the source whose report the last download stored; empty
    // when it stored none.
    const std::string& ServedBy() const { return m_servedBy; }

  private:
    void OnDone(std::string_view contentType, std::size_t size, std::string_view body) override;
    void OnHttpError(int status) override;
    void OnHostUnreachable() override;
    void OnConnLost() override;
    void OnOutputFileError() override;
    void OnDoneInterrupted() override;
    void OnAborted() override;
    void OnWaitTimeoutExpired() override;

    void PrepareSource(std::size_t index);
    bool AcceptReport(std::size_t size, std::string_view report);
    void StoreReport(std::string_view body);
    // False when a signature run could not write every file: then no
    // "New Sig Created!", and the flags stay for the next completed download.
    bool ServeRequests();
    // The source could not serve: the next one is asked while there is one
    // and time for it, else the first source's failure is shown.
    void SourceFailed(std::function<void()> showFailure);
    bool NextSourceHasTime() const;
    // Runs a handler; what it raises goes to the error report, as nothing
    // may escape into the event loop.
    bool Guarded(const std::function<bool()>& handler);
    void Finish(bool completed);
    void SetStatus(const std::string& text);

    AppContext& m_ctx;
    HttpClient& m_http;
    SignatureMaker m_makeSignatures;
    ReportSources m_sources;
    OutcomeHandler m_onOutcome;
    std::size_t m_current = 0;
    std::uint64_t m_startedAtMs = 0;
    // What the first source's transfer showed, shown when no source serves.
    std::vector<std::function<void()>> m_firstFailure;
    std::string m_servedBy;
};

} // namespace nimbrel
