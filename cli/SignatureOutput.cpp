/*
 * Loads the stored report for commands that make signatures without a download, and turns a run's
 * result into output and an exit status.
 */
#include "cli/SignatureOutput.h"

#include <filesystem>
#include <iostream>

#include "cli/Commands.h"
#include "weather/ReportParser.h"

namespace nimbrel {

void ReadStoredReportIfAny(AppContext& ctx) {
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::path(ctx.TempFolder) / kReportFileName, ec))
        ReadWeatherReport(ctx);
}

int PrintSignatureRun(const SignatureRun& run) {
    for (const auto& path : run.Written)
        std::cout << path.string() << '\n';
    for (const auto& path : run.NotWritten)
        std::cerr << "Not written: " << path.string() << '\n';
    // A run that did not complete fails even when it lists no unwritten file.
    return run.Completed && run.NotWritten.empty() ? kExitOk : kExitFailure;
}

} // namespace nimbrel
