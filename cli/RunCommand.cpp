#include <QCoreApplication>
#include <memory>
#include <stdexcept>

#include "cli/CliApp.h"
#include "cli/Commands.h"
#include "core/Settings.h"
#include "core/TemplateCatalogue.h"
#include "core/Updater.h"
#include "platform/qt/SignalQuit.h"
#include "runtime/ProgramServices.h"

namespace nimbrel {

// The tray application's unattended work without the tray: downloads,
// signatures and the status line on their timers, status texts on stdout.
int RunRunCommand(const Args& args) {
    if (!args.empty())
        return UsageError("usage: nimbrel-cli run");
    // SIGINT and SIGTERM end the event loop.
    SignalQuit stop;
    if (stop.PipeError() != 0)
        throw std::runtime_error("Cannot watch for stop signals");
    stop.Listen([] { QCoreApplication::quit(); });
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
