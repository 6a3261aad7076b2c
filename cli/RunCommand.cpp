#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <unistd.h>

#include "cli/CliApp.h"
#include "cli/Commands.h"
#include "core/Settings.h"
#include "core/TemplateCatalogue.h"
#include "core/Updater.h"
#include "runtime/ProgramServices.h"

namespace nimbrel {

namespace {

int g_stopPipeWriteEnd = -1;

extern "C" void OnStopSignal(int) {
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(g_stopPipeWriteEnd, &byte, 1);
    errno = savedErrno;
}

// SIGINT and SIGTERM end the event loop. A signal handler may do next to
// nothing, so it only writes a byte into a pipe that the event loop watches.
class StopOnSignals {
  public:
    StopOnSignals() {
        if (pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
            throw std::runtime_error("Cannot watch for stop signals");
        g_stopPipeWriteEnd = m_pipe[1];
        m_notifier = std::make_unique<QSocketNotifier>(m_pipe[0], QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                         [] { QCoreApplication::quit(); });
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGINT, &action, &m_oldInt);
        sigaction(SIGTERM, &action, &m_oldTerm);
    }
    ~StopOnSignals() {
        sigaction(SIGINT, &m_oldInt, nullptr);
        sigaction(SIGTERM, &m_oldTerm, nullptr);
        m_notifier.reset();
        g_stopPipeWriteEnd = -1;
        close(m_pipe[0]);
        close(m_pipe[1]);
    }
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;

  private:
    int m_pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
    struct sigaction m_oldInt {};
    struct sigaction m_oldTerm {};
};

} // namespace

// The tray application's unattended work without the tray: downloads,
// signatures and the status line on their timers, status texts on stdout.
int RunRunCommand(const Args& args) {
    if (!args.empty())
        return UsageError("usage: nimbrel-cli run");
    const StopOnSignals stop;
    CliApp app;
    AppContext& ctx = app.Context();
    app.View().EchoStatus(true);
    CreateSigsFolder(ctx);
    StartLikeTheTray(app);

    ProgramServices services(ctx, QtServiceParts(ctx, std::make_unique<NoUpdateCheck>()));
    services.Schedule().ApplySettings();
    if (ctx.AppSettings.SigOnStart) {
        ctx.Requests.StartupDownloadPending = true;
        services.Download().StartWeatherDownload();
    }
    QCoreApplication::exec();
    return kExitOk;
}

} // namespace nimbrel
