#include <filesystem>
#include <iostream>
#include <optional>

#include "cli/CliApp.h"
#include "cli/Commands.h"
#include "core/Settings.h"
#include "core/TemplateCatalogue.h"
#include "platform/TextFile.h"
#include "signature/SignatureGenerator.h"
#include "weather/ReportParser.h"

namespace nimbrel {
namespace {

// The stored report when a download left one, else an empty report, as the
// signature timer would use it.
TWeather StoredReport(AppContext& ctx) {
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::path(ctx.TempFolder) / kReportFileName, ec)) {
        ReadWeatherReport(ctx);
        return ctx.WeatherReport;
    }
    return TWeather{};
}

int PrintWrittenFiles(const SignatureRun& run) {
    for (const auto& path : run.Written)
        std::cout << path.string() << '\n';
    for (const auto& path : run.NotWritten)
        std::cerr << "Not written: " << path.string() << '\n';
    return run.Completed && run.NotWritten.empty() ? kExitOk : kExitFailure;
}

} // namespace

int RunGenerateCommand(const Args& args) {
    std::optional<std::string> reportFile;
    if (args.size() == 2 && args[0] == "--report")
        reportFile = args[1];
    else if (!args.empty())
        return UsageError("usage: nimbrel-cli generate [--report FILE]");
    // Read first, so a wrong FILE changes nothing; the stored report stays.
    std::optional<TWeather> given;
    if (reportFile)
        given = ParseWeatherReportText(ReadFileBytes(*reportFile));

    CliApp app;
    AppContext& ctx = app.Context();
    LoadSettings(ctx);
    SeedCatalogue(ctx);
    CreateSigsFolder(ctx);
    ctx.WeatherReport = given ? *given : StoredReport(ctx);
    return PrintWrittenFiles(GenerateSignatures(ctx));
}

} // namespace nimbrel
