/*
 * Sets up an isolated installation for the window tests and runs the real DesktopApp on substitute
 * services. The AppHarness constructor writes the templates and documents and then creates the
 * application; a test stores settings and picks options before Start, whose callback hands over
 * the parts and leaves raw pointers to the fakes. ShowWatcher and UrlRecorder hook into global Qt
 * state from construction to destruction. WaitFor keeps events running while a test waits for a
 * result.
 */
#include "tests/app/AppHarness.h"

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QEvent>
#include <QTest>
#include <QWidget>

#include "app/ClipboardWriter.h"
#include "core/Data.h"
#include "platform/Paths.h"
#include "platform/qt/QtTimer.h"
#include "signature/SignatureGenerator.h"

namespace nimbrel::test {

ShowWatcher::ShowWatcher() {
    qApp->installEventFilter(this);
}
ShowWatcher::~ShowWatcher() {
    qApp->removeEventFilter(this);
}

bool ShowWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->isWindow()) {
            shown << widget->objectName();
            if (QApplication::overrideCursor())
                shownWithBusyPointer << widget->objectName();
        }
    }
    // False lets the event go on to its receiver; the watcher only records it.
    return false;
}

UrlRecorder::UrlRecorder(const QStringList& schemes) : m_schemes(schemes) {
    // Qt calls the handler by its name, so Open must stay a slot that takes one QUrl.
    for (const QString& scheme : m_schemes)
        QDesktopServices::setUrlHandler(scheme, this, "Open");
}

UrlRecorder::~UrlRecorder() {
    for (const QString& scheme : m_schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

AppHarness::AppHarness() {
    std::filesystem::create_directories(env.AppDir() / "templates");
    WriteFile(env.AppDir() / "templates" / "nb_html.htm", "<p>%WEATHER%</p>\r\n");
    WriteFile(env.AppDir() / "templates" / "nb_text.txt", "%WEATHER%\r\n");
    for (const char* document : {"NimbrelHelp.html", "readme.txt", "history.txt"})
        WriteFile(env.AppDir() / document, "Nimbrel\n");
    app = std::make_unique<DesktopApp>(ResolveAppPaths(), ui, clock, system);
    updaterLimits.AutoCheckDelay = std::chrono::hours(1);
}

AppHarness::~AppHarness() {
    // Reset by hand, because the member would otherwise be destroyed only after this body, too
    // late for its deferred deletes to be sent below.
    app.reset();
    // Windows let go with deleteLater must go while the environment exists.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void AppHarness::Configure() {
    StoreRef().CreateKey(kSettingsKey);
    StoreRef().WriteString(kSettingsKey, "CityState", "Portland, Oregon");
}

void AppHarness::Start(bool minimizedSwitch) {
    app->Start(minimizedSwitch, [this](AppContext& ctx) {
        DesktopParts parts;
        auto fakeHttp = std::make_unique<FakeHttpClient>();
        // The raw pointer is taken before the move, which empties fakeHttp and gives the fake to
        // the parts.
        http = fakeHttp.get();
        parts.Services.Http = std::move(fakeHttp);
        parts.Services.WeatherTimer = std::make_unique<QtTimer>();
        parts.Services.SigTimer = std::make_unique<QtTimer>();
        parts.Services.ClockTimer = std::make_unique<QtTimer>();
        if (updateCheck) {
            auto realUpdater = std::make_unique<QtUpdater>(
                ctx,
                [this](const std::string& url) {
                    browserPages.push_back(url);
                    return true;
                },
                updaterLimits);
            updater = realUpdater.get();
            parts.Window.Updater = updater;
            parts.Services.UpdateCheck = std::move(realUpdater);
        } else {
            parts.Services.UpdateCheck = std::make_unique<NoUpdateCheck>();
        }
        parts.Window.Windows = std::make_unique<FakeWindows>();
        if (fakeClipboard) {
            auto fake = std::make_unique<FakeClipboard>();
            clipboard = fake.get();
            parts.Window.Clipboard = std::move(fake);
        } else {
            parts.Window.Clipboard = std::make_unique<ClipboardWriter>();
        }
        parts.Services.MakeSignatures = [this](AppContext& c) {
            ++signatureRuns;
            // Without the real generator a run reports success, so the program carries on as after
            // a complete one.
            return realSignatures ? GenerateSignaturesReporting(c) : true;
        };
        parts.Window.TrayAvailable = trayAvailable;
        return parts;
    });
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        // The condition is tested again after each wait and before the time, so a result that
        // comes during the last wait still counts.
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}

} // namespace nimbrel::test
