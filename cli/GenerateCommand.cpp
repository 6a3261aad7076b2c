/*
 * Makes the signatures once, from a report file named on the command line or else from the stored
 * report, and ends with the written paths and an exit status.
 */
#include <optional>

#include "cli/CliApp.h"
#include "cli/Commands.h"
#include "cli/SignatureOutput.h"
#include "core/HttpClient.h"
#include "core/Settings.h"
#include "core/TemplateCatalogue.h"
#include "platform/TextFile.h"
#include "signature/SignatureGenerator.h"
#include "weather/ReportParser.h"

namespace nimbrel {

int RunGenerateCommand(const Args& args) {
    std::optional<std::string> reportFile;
    // Only an empty command line or exactly this pair passes: "--report" without a FILE is a usage
    // error, as is a third word.
    if (args.size() == 2 && args[0] == "--report")
        reportFile = args[1];
    else if (!args.empty())
        return UsageError("usage: nimbrel-cli generate [--report FILE]");
    // Read first, so a wrong FILE changes nothing; the stored report stays.
    std::optional<WeatherReport> given;
    if (reportFile)
        given = ParseWeatherReportText(ReadFileWithin(*reportFile, kMaxReportBytes));

    CliApp app;
    AppContext& ctx = StartLikeTheTray(app);
    CreateSigsFolder(ctx);
    if (given)
        ctx.Report = *given;
    else
        ReadStoredReportIfAny(ctx);
    return PrintSignatureRun(GenerateSignatures(ctx));
}

} // namespace nimbrel
