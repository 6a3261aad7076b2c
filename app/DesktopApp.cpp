#include "app/DesktopApp.h"

#include <QApplication>
#include <QIcon>
#include <algorithm>

#include "app/ApplicationEvents.h"
#include "app/DelayWithMessages.h"
#include "app/SplashScreen.h"
#include "app/TrayIcon.h"
#include "core/InfoBox.h"
#include "core/Settings.h"
#include "mailclients/ThunderbirdSandboxCopy.h"

namespace nimbrel {

namespace {

constexpr std::int32_t kSplashMinimumMs = 1000;

// Hints as balloons: sky blue, black frame and text, Arial, at most 200
// pixels wide.
constexpr const char* kHintStyle =
    "QToolTip { background-color: #87CEEB; color: black; border: 1px solid black;"
    " border-radius: 9px; padding: 4px; font-family: Arial; max-width: 200px; }";

} // namespace

bool HasMinimizedSwitch(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument.compare(QLatin1String("/minimized"), Qt::CaseInsensitive) == 0 ||
            argument.compare(QLatin1String("--minimized"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

DesktopApp::DesktopApp(const AppPaths& paths, Ui& ui, Clock& clock, SystemState& system)
    : m_paths(paths), m_store(paths.StoreFile), m_autostart(paths.AutostartFolder),
      m_ctx(Ports{m_store, clock, ui, m_autostart, m_relay, system}) {
    m_ctx.AppDir = m_paths.AppDir;
    m_ctx.TempFolder = m_paths.TempFolder;
    m_ctx.ProgramFile = QCoreApplication::applicationFilePath().toStdString();
    // Sandboxed mail clients read their own copy of the default signature.
    m_ctx.RefreshSignatureCopies = RefreshThunderbirdSignatureCopies;
}

DesktopApp::~DesktopApp() {
    if (m_events)
        qApp->removeEventFilter(m_events.get());
    CloseSplash();
    m_mainWindow.reset();
}

void DesktopApp::Start(bool minimizedSwitch, const MainWindowPartsFactory& makeParts) {
    LoadSettings(m_ctx);

    m_events = std::make_unique<ApplicationEvents>([this] {
        if (m_mainWindow)
            m_mainWindow->HelpClicked();
    });
    qApp->installEventFilter(m_events.get());
    qApp->setStyleSheet(QString::fromLatin1(kHintStyle));

    std::uint64_t splashShownAt = 0;
    if (!m_ctx.AppSettings.StartMin) {
        m_splash = std::make_unique<SplashScreen>();
        m_splash->SetTitle(QString::fromLatin1(kProductTitle));
        QObject::connect(
            m_splash.get(), &SplashScreen::deactivated, m_splash.get(), [this] { CloseSplash(); },
            Qt::QueuedConnection);
        m_splash->ShowNow();
        splashShownAt = m_ctx.Platform.WallClock.TickMs();
    }

    QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
    QApplication::setWindowIcon(ProgramIcon());

    // The window is built, still hidden, while the splash shows: its second
    // is then spent on work the start needs anyway, not added to it.
    m_mainWindow = std::make_unique<MainWindow>(m_ctx, m_relay, makeParts(m_ctx));
    m_mainWindow->SetBeforeFirstRunQuestion([this] { CloseSplash(); });
    if (m_splash) {
        // Styling every widget and making the native window would otherwise
        // come after the splash's second, when the window first shows.
        m_mainWindow->ensurePolished();
        m_mainWindow->winId();
        const Clock& clock = m_ctx.Platform.WallClock;
        const auto spent = static_cast<std::int32_t>(
            std::min<std::uint64_t>(clock.TickMs() - splashShownAt, kSplashMinimumMs));
        DelayWithMessages(clock, kSplashMinimumMs - spent);
    }
    m_mainWindow->FormCreate(minimizedSwitch, /*settingsLoaded=*/true);
    if (!m_mainWindow->StartsHidden())
        m_mainWindow->BringForward();
    // Where the splash never became the active window, it must not outlive
    // the start.
    CloseSplash();
}

void DesktopApp::CloseSplash() {
    if (!m_splash)
        return;
    m_splash->hide();
    m_splash.release()->deleteLater();
}

void DesktopApp::BringForward() {
    if (m_mainWindow)
        m_mainWindow->BringForward();
}

void DesktopApp::EndSession() {
    if (m_mainWindow)
        m_mainWindow->WMQueryEndSession();
}

} // namespace nimbrel
