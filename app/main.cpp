// The tray application: one Nimbrel per user, started at log-on or by hand.
#include <QApplication>
#include <QMessageBox>
#include <QSessionManager>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include "app/DesktopApp.h"
#include "app/QtUi.h"
#include "app/SingleInstance.h"
#include "app/WindowActivation.h"
#include "core/Data.h"
#include "core/InfoBox.h"
#include "platform/LinuxSystemState.h"
#include "platform/Paths.h"
#include "platform/qt/LocaleFormatsExport.h"
#include "platform/qt/QtClock.h"
#include "platform/qt/SignalQuit.h"

namespace {

constexpr const char* kUsage = R"(usage: nimbrel [/minimized | --minimized]

Nimbrel keeps your e-mail signature up to date with the current weather. It
lives in the system tray; a second start brings the running one forward.

  /minimized, --minimized  start in the tray (the splash still shows)
  --help                   print this help
  --version                print the program's version
)";

// Answered before any display is opened, so they work on a console alone.
bool AnswerInformationSwitch(int argc, char** argv) {
    // The first switch that matches decides: "--version --help" prints the version alone.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("nimbrel (%s)\n", nimbrel::kProductTitle);
            return true;
        }
    }
    return false;
}

// What --help and --version printed must have arrived: a write error is a
// failure, never a silent success.
int FinishInformation() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return 0;
    std::fprintf(stderr, "write error: %s\n", std::strerror(errno));
    return 1;
}

// launchToken: the activation token this start came with, if any.
int Run(QApplication& application, const QString& launchToken) {
    using namespace nimbrel;
    // From here on SIGTERM and SIGINT wait for the orderly end.
    SignalQuit signalQuit;
    if (const int error = signalQuit.PipeError())
        std::fprintf(stderr, "nimbrel: no pipe for SIGTERM and SIGINT: %s\n", std::strerror(error));
    const AppPaths paths = ResolveAppPaths();
    ExportSystemLocaleFormats(); // lets nimbrel-cli generate without starting Qt

    SingleInstance guard(InstanceFolder(paths.TempFolder));
    if (!guard.Claim()) {
        // A start from a terminal has no token of its own; the compositor may
        // issue one to this process.
        const QString token = launchToken.isEmpty() ? ActivationTokenFromCompositor() : launchToken;
        if (guard.AskFirstToComeForward(token))
            return 0;
        std::fprintf(stderr, "nimbrel: Nimbrel is already running for this user but does not answer\n");
        return 1;
    }
    // The first window takes the launcher's token; programs started later
    // must not inherit it.
    WindowActivation::Instance().Offer(launchToken);
    qunsetenv("XDG_ACTIVATION_TOKEN");

    QtUi ui;
    QtClock clock;
    LinuxSystemState system;
    DesktopApp desktop(paths, ui, clock, system);
    QObject::connect(&guard, &SingleInstance::comeForwardRequested, &application,
                     [&desktop](const QString& token) {
                         std::fprintf(stderr, "nimbrel: another start asked this one to come forward%s\n",
                                      token.isEmpty() ? "" : " with an activation token");
                         desktop.BringForward(token);
                     });
    // The session's end is the one way besides "Exit" that closes the window.
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &application,
                     [&desktop](QSessionManager&) { desktop.EndSession(); });
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &application,
                     [&desktop] { desktop.EndSession(); });

    desktop.Start(HasMinimizedSwitch(QCoreApplication::arguments()));
    // Ended by the session's SIGTERM or by Ctrl+C, the program goes as at the
    // session's end: windows may close, the event loop ends, status 0.
    signalQuit.Listen([&desktop] {
        desktop.EndSession();
        QCoreApplication::quit();
    });
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    if (AnswerInformationSwitch(argc, argv))
        return FinishInformation();
    // Qt takes DESKTOP_STARTUP_ID out of the environment as it starts.
    const QString launchToken = nimbrel::ActivationTokenOfThisStart();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(nimbrel::kApplicationTitle));
    QApplication::setOrganizationName(QStringLiteral("Velmaro"));
    QApplication::setDesktopFileName(QStringLiteral("nimbrel"));
    QApplication::setQuitOnLastWindowClosed(false);
    try {
        return Run(application, launchToken);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "nimbrel: %s\n", error.what());
        QMessageBox::critical(nullptr, QString::fromLatin1(nimbrel::kApplicationTitle),
                              QString::fromLocal8Bit(error.what()));
        return 1;
    }
}
