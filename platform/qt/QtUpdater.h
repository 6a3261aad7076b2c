#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/AppContext.h"
#include "core/Updater.h"

class QNetworkReply;

namespace nimbrel {

inline constexpr const char* kProgramVersion = "1.00";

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

struct QtUpdaterLimits {
    std::chrono::milliseconds AutoCheckDelay{10000};
    std::chrono::milliseconds AnswerTimeout{60000};
    std::size_t MaxBytes = 64 * 1024;
};

// The program updater on QNetworkAccessManager: fetches the file named by
// the UpdateInfoAddress setting, compares its version with kProgramVersion
// and, when it is newer, asks through the Ui port before the download page
// is opened. Outcomes come back as events on the creating thread.
class QtUpdater final : public Updater {
public:
    struct Events {
        std::function<void()> NoUpdateAvailable;
        // The user did not want the offered version now.
        std::function<void()> LaterUpgrade;
        // The user went to the download page.
        std::function<void()> UpgradeStarted;
        // The file could not be fetched or read, or its page not opened.
        std::function<void(const std::string& reason)> CheckFailed;
    };
    using OpenUrlFn = std::function<bool(const std::string& url)>;

    QtUpdater(AppContext& ctx, OpenUrlFn openUrl, QtUpdaterLimits limits = {});
    ~QtUpdater() override;
    QtUpdater(const QtUpdater&) = delete;
    QtUpdater& operator=(const QtUpdater&) = delete;

    void SetEvents(Events events) { m_events = std::move(events); }

    // Switching it on checks once, AutoCheckDelay later and as soon as the
    // system reports a network; at most once per run.
    void SetAutoCheck(bool on) override;
    bool AutoCheck() const override { return m_autoCheck; }
    // Dropped while a check runs, including while its question is open.
    void StartCheck() override;
    bool Busy() const { return m_busy; }

private:
    void UseConnection();
    void OnAutoCheckDue();
    void OnReadyRead();
    void OnFinished();
    void Conclude(const std::string& body);
    void Fail(const std::string& reason);
    void Finish();

    AppContext& m_ctx;
    OpenUrlFn m_openUrl;
    QtUpdaterLimits m_limits;
    Events m_events;
    QNetworkAccessManager m_manager;
    QTimer m_autoTimer;
    QTimer m_watchdog;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    bool m_autoCheck = false;
    bool m_autoCheckUsed = false;
    bool m_busy = false;
    bool m_tooLarge = false;
    bool m_timedOut = false;
    // Context of the wait for a network when the automatic check came due
    // offline; replacing it cancels the wait.
    std::unique_ptr<QObject> m_networkWait;
};

} // namespace nimbrel
