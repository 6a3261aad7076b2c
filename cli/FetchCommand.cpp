#include <QEventLoop>
#include <iostream>
#include <memory>

#include "cli/CliApp.h"
#include "cli/Commands.h"
#include "core/Settings.h"
#include "platform/qt/QtHttpClient.h"
#include "runtime/ProgramServices.h"
#include "signature/SignatureGenerator.h"

namespace nimbrel {

// One download of the configured station, as the tray's "Create Signature"
// button starts it when --sign is given.
int RunFetchCommand(const Args& args) {
    const bool sign = args.size() == 1 && args[0] == "--sign";
    if (!args.empty() && !sign)
        return UsageError("usage: nimbrel-cli fetch [--sign]");
    CliApp app;
    AppContext& ctx = app.Context();
    LoadSettings(ctx);
    if (sign)
        CreateSigsFolder(ctx);

    QtHttpClient http(HttpLimitsFor(ctx.Service));
    const std::unique_ptr<WeatherDownload> download =
        MakeWeatherDownload(ctx, http, GenerateSignaturesReporting);
    QEventLoop loop;
    bool finished = false;
    bool completed = false;
    download->SetOnOutcome([&](bool ok) {
        finished = true;
        completed = ok;
        loop.quit();
    });
    ctx.Requests.SignatureRequested = sign;
    download->StartWeatherDownload();
    if (!finished)
        loop.exec();

    const std::string& status = app.View().Status();
    const bool errorShown = app.UiPort().ErrorCount() != 0;
    completed = completed && !errorShown;
    if (status.empty()) {
        // An error already on stderr (the report file could not be stored)
        // says what went wrong.
        if (!errorShown)
            std::cerr << "The weather service sent an empty report\n";
    } else
        (completed ? std::cout : std::cerr) << status << '\n';
    if (completed)
        std::cout << "Source: " << download->ServedBy() << '\n';
    return completed ? kExitOk : kExitFailure;
}

} // namespace nimbrel
