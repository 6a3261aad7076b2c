#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <string>
#include <vector>

#include "app/DesktopApp.h"
#include "app/TextClipboard.h"
#include "core/HttpClient.h"
#include "core/WindowCloser.h"
#include "platform/qt/QtClock.h"
#include "platform/qt/QtUpdater.h"
#include "tests/TestSupport.h"

namespace nimbrel::test {

// Every window shown, by object name, and whether the busy pointer was on
// when it appeared.
class ShowWatcher final : public QObject {
  public:
    ShowWatcher();
    ~ShowWatcher() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool Saw(const QString& name) const { return shown.contains(name); }

    QStringList shown;
    QStringList shownWithBusyPointer;
};

// Catches what the program asks the desktop to open, by scheme.
class UrlRecorder final : public QObject {
    Q_OBJECT
  public:
    explicit UrlRecorder(const QStringList& schemes);
    ~UrlRecorder() override;
    std::vector<QUrl> opened;

  public slots:
    void Open(const QUrl& url) { opened.push_back(url); }

  private:
    QStringList m_schemes;
};

// A clipboard that takes a copy or refuses it, as the test decides, and
// keeps every text offered.
class FakeClipboard final : public TextClipboard {
  public:
    bool PutText(const QString& text) override {
        offered << text;
        return accepts;
    }

    bool accepts = true;
    QStringList offered;
};

// One isolated installation of the tray application with fake ports: the
// Ui answers from a queue, the download is a FakeHttp, the updater asks
// UpdateInfoAddress of the store, signatures are only counted.
class AppHarness {
  public:
    AppHarness();
    ~AppHarness();

    // A configured installation (a CityState stored), so no first run.
    void Configure();
    void Start(bool minimizedSwitch = false);

    Store& StoreRef() { return app->Context().Platform.SettingsStore; }
    AppContext& Ctx() { return app->Context(); }
    MainWindow& Window() { return *app->Window(); }

    IsolatedEnvironment env;
    FakeUi ui;
    QtClock clock;
    FakeSystemState system;
    std::unique_ptr<DesktopApp> app;

    // Chosen before Start.
    bool trayAvailable = true;
    // The real generator instead of only counting the runs.
    bool realSignatures = false;
    QtUpdaterLimits updaterLimits;
    bool updateCheck = true; // false: a build without the program's own update check
    // A FakeClipboard instead of the program's own writer on the toolkit's
    // clipboard.
    bool fakeClipboard = false;

    // Filled by Start.
    FakeHttpClient* http = nullptr;
    QtUpdater* updater = nullptr;
    FakeClipboard* clipboard = nullptr; // with fakeClipboard
    int signatureRuns = 0;
    std::vector<std::string> browserPages;
};

// Runs the event loop until the condition holds or 5 s are up.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 5000);

} // namespace nimbrel::test
