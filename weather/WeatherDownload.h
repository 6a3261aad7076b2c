#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "core/AppContext.h"
#include "core/HttpClient.h"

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
class WeatherDownload final : private HttpListener {
  public:
    // Told once at the end of every transfer whether its report was stored
    // and read and its requests served without an error.
    using OutcomeHandler = std::function<void(bool completed)>;

    WeatherDownload(AppContext& ctx, HttpClient& http, SignatureMaker makeSignatures);
    ~WeatherDownload() override;
    WeatherDownload(const WeatherDownload&) = delete;
    WeatherDownload& operator=(const WeatherDownload&) = delete;

    // Sets the component up from the settings and starts it; returns at
    // once. Dropped by the component while a transfer runs.
    void StartWeatherDownload();
    void SetOnOutcome(OutcomeHandler handler) { m_onOutcome = std::move(handler); }

    // The component's events. Failures of the report file raise; the
    // component's events reach the error report through the listener.
    // Answers whether a report came and was stored and the signatures it
    // was asked for were all written.
    bool AcceptDownload(std::string_view contentType, std::size_t size, std::string_view body);
    void ShowHttpError(int status);
    void ShowHostUnreachable();
    void ShowConnectionLost();
    void ShowOutputFileError();
    void ShowDoneInterrupted();
    void ShowAborted();
    void ShowTimedOut();

  private:
    void OnDone(std::string_view contentType, std::size_t size, std::string_view body) override;
    void OnHttpError(int status) override;
    void OnHostUnreachable() override;
    void OnConnLost() override;
    void OnOutputFileError() override;
    void OnDoneInterrupted() override;
    void OnAborted() override;
    void OnWaitTimeoutExpired() override;

    void StoreReport(std::string_view body);
    // False when a signature run could not write every file: then no
    // "New Sig Created!", and the flags stay for the next completed download.
    bool ServeRequests();
    // Runs a handler; what it raises goes to the error report, as nothing
    // may escape into the event loop.
    bool Guarded(const std::function<bool()>& handler);
    // A failure event: its handler, then the end of the transfer.
    void Failed(const std::function<void()>& handler);
    void Finish(bool completed);

    AppContext& m_ctx;
    HttpClient& m_http;
    SignatureMaker m_makeSignatures;
    OutcomeHandler m_onOutcome;
};

} // namespace nimbrel
