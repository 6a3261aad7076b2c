#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MainViewRelay.h"
#include "app/SettingsDialog.h"
#include "app/TextClipboard.h"
#include "app/TrayWatcher.h"
#include "core/ActiveTemplate.h"
#include "core/AppContext.h"
#include "core/WindowCloser.h"
#include "platform/qt/QtUpdater.h"
#include "runtime/ProgramServices.h"

class QLabel;
class QMenu;
class QPlainTextEdit;

namespace nimbrel {

class ImageButton;
class MainWindow;
class TrayIcon;

inline constexpr const char* kSigCopiedText = "Sig Copied to Clipboard ..";
inline constexpr const char* kSigCopiedValue = "ShowSigCopied";
inline constexpr const char* kSigNotCopiedText =
    "The desktop did not let Nimbrel put the signature on the clipboard.\n\n"
    "Show the Nimbrel window and press its copy button there.";
inline constexpr const char* kFirstRunQuestion =
    "New Nimbrel installation detected ..\n\r\n\rIt's strongly recommended you configure Nimbrel now?";
inline constexpr const char* kLatestVersionText = "You have the latest version ..";
inline constexpr const char* kNoUpdateStatus = "AutoUpdate: No Update available";

// What the main window uses besides the program's services. A test hands
// in fakes.
struct MainWindowParts {
    // The services' update check, whose outcomes the window shows. Not
    // owned. Null in a build without the program's own update check: then
    // neither the tray nor the settings offer one.
    QtUpdater* Updater = nullptr;
    std::unique_ptr<WindowCloser> Windows;    // the desktop's windows, for the imports
    std::unique_ptr<TextClipboard> Clipboard; // where "Copy Sig" puts the text signature
    bool TrayAvailable = false;               // an XEmbed tray at the start
    // Tells when an XEmbed tray comes up or goes. May be null.
    std::unique_ptr<TrayWatcher> TrayWatch;
    // Whether the icon is offered to StatusNotifierItem hosts on the
    // session bus.
    bool StatusNotifier = false;
};

// The main window: labels, the text signature, the status bar, the buttons
// and the tray icon. It shows and drives the program's services, which
// outlive it.
class MainWindow final : public QMainWindow, public MainView, public SettingsHost {
    Q_OBJECT
  public:
    MainWindow(AppContext& ctx, MainViewRelay& relay, ProgramServices& services, MainWindowParts parts,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // Creation steps after the widgets exist: the sigs folder, settings,
    // catalogue, timers, tray submenu, start-up download, and on a first run
    // the question. startMinimized: the "/minimized" switch was given.
    // settingsLoaded: the caller has just loaded the settings.
    void FormCreate(bool startMinimized, bool settingsLoaded = false);
    // Whether start-up leaves the window in the tray instead of showing it.
    bool StartsHidden() const { return m_startHidden; }
    // Called right before the first-run question shows, so the splash can go.
    void SetBeforeFirstRunQuestion(std::function<void()> hook) { m_beforeQuestion = std::move(hook); }

    AppContext& Context() { return m_ctx; }
    TrayIcon& Tray() { return *m_tray; }

    // Operations of the window the settings dialog and the shell call.
    void ApplySettings() override;
    void RebuildSignatureMenu() override;
    void StartWeatherDownload() override;
    WindowCloser& Windows() override { return *m_parts.Windows; }
    void DelayWithMessages(std::chrono::milliseconds duration) override;
    SigDesign& Design() override { return m_sigDesign; }
    bool HasUpdateCheck() const override { return m_parts.Updater != nullptr; }
    // Sets SignatureRequested and starts a download.
    void RequestSignature();
    // Runs the settings dialog (settings button, tray item, first run).
    void ShowSettings();

    // Handlers of the buttons, the tray menu and the updater.
    void MainCreateSigBtnClick();
    void CopyBtnClick();
    void HelpClicked();
    void ShowWindowClicked();
    void MinimizeWindowClicked();
    // An XEmbed tray came up after the start, or went away.
    void TrayAppeared();
    void TrayVanished();
    // A tray came up: the tray behaviour begins, and a window that waits
    // minimized in place of the tray goes into it. The tray went away: a
    // window hidden in it is minimized, and the close box minimizes.
    void TrayAvailabilityChanged();
    void ExitClicked();
    void CheckForUpdatesClicked();
    void TraySigClick(int index);
    void UpdaterNoUpdateAvailable();
    void UpdaterLaterUpgrade();
    void UpdaterUpgradeStarted();
    void UpdaterCheckFailed(const std::string& reason);
    // The desktop session is ending: from now on the window may close.
    void WMQueryEndSession() { m_shutdownRequested = true; }
    void OpenReadme();
    void OpenHistory();

    // Hides the window in the tray; minimizes it when there is no tray.
    void SendToTray();
    // Shows the window again and brings it to the front.
    void BringForward();

    // MainView
    void SetStatusText(const std::string& text) override;
    bool HasClock() const override;
    bool ShowsStatus() const override { return HasClock(); }
    std::uint64_t StatusTextSetAtMs() const override { return m_statusSetAtMs; }
    void SetClockText(const std::string& text) override;
    void ShowWeather(const std::string& cityState, const WeatherReport& report) override;
    void ShowSignatureText(const std::vector<std::string>& lines) override;

    // What the window shows, for the shell and tests; the status text as it
    // shows once the window is seen.
    QString StatusText() const;
    QString ClockText() const;
    QString SignatureText() const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void BuildControls();
    void BuildContextMenu();
    void ConnectTray();
    // Runs a handler; what it raises goes to the error report.
    void Guarded(const std::function<void()>& handler);
    void FirstRunQuestion();
    // After the first signatures of a first run, the mail-client set-up is offered.
    void OfferMailClientsOnce();
    // Brings the status bar up to the last status text once it can be seen.
    void ShowPendingStatus();
    // A change of the window state the window system reported.
    void NoteWindowSystemState();

    AppContext& m_ctx;
    MainViewRelay& m_relay;
    ProgramServices& m_services;
    MainWindowParts m_parts;
    Scheduler* m_scheduler = nullptr; // the services' own; null once the window goes
    SignatureMenu m_signatureMenu;
    SigDesign m_sigDesign;
    TrayIcon* m_tray = nullptr;
    bool m_inTray = false; // hidden into the tray, not shown since
    // Minimized for want of a tray and not taken back since. A Wayland
    // compositor tells a client neither that it is minimized nor that the
    // user restored it: the toolkit's state says normal again while the
    // window still waits.
    bool m_minimizedForTray = false;
    bool m_windowSystemMinimized = false; // since m_minimizedForTray was set
    std::unique_ptr<QMenu> m_contextMenu;
    std::function<void()> m_beforeQuestion;

    QLabel* m_mainScreenImage = nullptr;
    QLabel* m_sidePicture = nullptr;
    ImageButton* m_mainCreateSigBtn = nullptr;
    ImageButton* m_settingsButton = nullptr;
    ImageButton* m_helpButton = nullptr;
    ImageButton* m_copyBtn = nullptr;
    QLabel* m_progLabel = nullptr;
    QLabel* m_locationLbl = nullptr;
    QLabel* m_tempLbl = nullptr;
    QPlainTextEdit* m_windowMemo = nullptr;
    QLabel* m_clockPanel = nullptr;
    QLabel* m_statusPanel = nullptr;
    QString m_statusText;
    std::uint64_t m_statusSetAtMs = 0;

    bool m_shutdownRequested = false;
    bool m_manualUpdateCheck = false;
    bool m_startHidden = false;
    bool m_mailClientOfferPending = false; // a first run, until its first signatures
};

} // namespace nimbrel
