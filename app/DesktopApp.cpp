#include "app/DesktopApp.h"

#include <QApplication>
#include <QDesktopServices>
#include <QIcon>
#include <QSystemTrayIcon>
#include <QUrl>
#include <algorithm>

#include "app/ApplicationEvents.h"
#include "app/BuildOptions.h"
#include "app/ClipboardWriter.h"
#include "app/DelayWithMessages.h"
#include "app/SplashScreen.h"
#include "app/TrayIcon.h"
#include "app/WindowActivation.h"
#include "core/InfoBox.h"
#include "core/Settings.h"
#include "platform/X11WindowCloser.h"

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

namespace {

// A build without the program's own update check (a distribution's
// package) gets the services' no-op one, and the window no updater.
std::unique_ptr<Updater> DefaultUpdateCheck(AppContext& ctx, DesktopParts& parts) {
    if (!kBuiltWithUpdateCheck)
        return std::make_unique<NoUpdateCheck>();
    auto updater = std::make_unique<QtUpdater>(ctx, [](const std::string& url) {
        return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
    });
    parts.Window.Updater = updater.get();
    return updater;
}

} // namespace

DesktopParts DefaultDesktopParts(AppContext& ctx) {
    DesktopParts parts;
    parts.Services = QtServiceParts(ctx, DefaultUpdateCheck(ctx, parts));
    parts.Window.Windows = std::make_unique<X11WindowCloser>();
    parts.Window.Clipboard = std::make_unique<ClipboardWriter>();
    // Qt's first look decides for good between its D-Bus icon and XEmbed;
    // it comes before the tray icon's own look on the bus.
    parts.Window.TrayAvailable = QSystemTrayIcon::isSystemTrayAvailable();
    parts.Window.TrayWatch = std::make_unique<TrayWatcher>();
    parts.Window.StatusNotifier = true;
    return parts;
}

DesktopApp::DesktopApp(const AppPaths& paths, Ui& ui, Clock& clock, SystemState& system)
    : m_program(paths, ShellPorts{ui, clock, m_relay, system},
                QCoreApplication::applicationFilePath().toStdString()),
      m_ctx(m_program.Context()) {}

DesktopApp::~DesktopApp() {
    if (m_events)
        qApp->removeEventFilter(m_events.get());
    CloseSplash();
    m_mainWindow.reset();
    m_services.reset();
}

void DesktopApp::Start(bool minimizedSwitch, const DesktopPartsFactory& makeParts) {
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
    DesktopParts parts = makeParts(m_ctx);
    m_services = std::make_unique<ProgramServices>(m_ctx, std::move(parts.Services));
    m_mainWindow = std::make_unique<MainWindow>(m_ctx, m_relay, *m_services, std::move(parts.Window));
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

// With a modal window open the program waits for it: that one comes to the
// front, above the main window it belongs to.
void DesktopApp::BringForward(const QString& token) {
    if (!m_mainWindow)
        return;
    WindowActivation::Instance().Offer(token);
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) {
        m_mainWindow->BringForward();
        return;
    }
    m_mainWindow->show();
    WindowActivation::Instance().Activate(*modal);
}

void DesktopApp::EndSession() {
    if (m_mainWindow)
        m_mainWindow->WMQueryEndSession();
}

} // namespace nimbrel
