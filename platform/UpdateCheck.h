#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/HttpClient.h"
#include "core/Ui.h"
#include "core/Version.h"

namespace nimbrel {

// The version the update-information file's is compared with.
inline constexpr const char* kProgramVersion = NIMBREL_DECIMAL_VERSION;

// What the update-information file announces.
struct UpdateInfo {
    std::string Version;     // a decimal number, "1.10"
    std::string DownloadUrl; // the page the browser opens
};

// Reads the update-information file: "version=" and "url=" lines in the
// section [Nimbrel] or before any section. Empty when either is missing or
// the version is not a number.
std::optional<UpdateInfo> ParseUpdateInfo(std::string_view text);

// Compares two versions as decimal numbers ("1.1" and "1.10" are equal,
// "1.2" is newer than "1.10"): below 0, 0 or above 0 as a is older, equal
// or newer. Empty when either is not a number.
std::optional<int> CompareVersionNumbers(std::string_view a, std::string_view b);

// Only an https page is ever offered to the browser: the update-information
// file may come over a connection someone else can rewrite.
bool IsSecureDownloadUrl(std::string_view url);

// How a check ended; exactly one of them per check that was started.
struct UpdateCheckEvents {
    std::function<void()> NoUpdateAvailable;
    // The user did not want the offered version now.
    std::function<void()> LaterUpgrade;
    // The user went to the download page.
    std::function<void()> UpgradeStarted;
    // The file could not be fetched or read, or its page not opened.
    std::function<void(const std::string& reason)> CheckFailed;
};

// One program-update check at a time: fetches the update-information file
// through the client, compares its version with kProgramVersion and, when it
// is newer, asks through the Ui before the download page is opened. The
// client serves this check alone, as it takes over the client's listener.
class UpdateCheck final : private HttpListener {
  public:
    using OpenUrlFn = std::function<bool(const std::string& url)>;

    UpdateCheck(HttpClient& http, Ui& ui, OpenUrlFn openUrl);
    ~UpdateCheck() override;
    UpdateCheck(const UpdateCheck&) = delete;
    UpdateCheck& operator=(const UpdateCheck&) = delete;

    void SetEvents(UpdateCheckEvents events) { m_events = std::move(events); }

    // Starts fetching the file at address and returns at once. Dropped while
    // a check runs, including while its question is open.
    void Start(const std::string& address, const HttpConnection& connection);
    bool Busy() const { return m_busy; }

  private:
    void OnDone(std::string_view contentType, std::size_t size, std::string_view body) override;
    void OnHttpError(int status) override;
    void OnHostUnreachable() override;
    void OnConnLost() override;
    void OnOutputFileError() override;
    void OnDoneInterrupted() override {}
    void OnAborted() override;
    void OnWaitTimeoutExpired() override;

    void Conclude(std::string_view body);
    void Fail(const std::string& reason);
    void Finish(const std::function<void()>& event);

    HttpClient& m_http;
    Ui& m_ui;
    OpenUrlFn m_openUrl;
    UpdateCheckEvents m_events;
    bool m_busy = false;
};

} // namespace nimbrel
