/*
 * Supplies the signature commands with the stored report and turns a finished run into output and
 * an exit status.
 */
#include "cli/SignatureOutput.h"

#include <filesystem>
#include <iostream>

#include "cli/Commands.h"
#include "weather/ReportParser.h"

namespace nimbrel {

void ReadStoredReportIfAny(AppContext& ctx) {
    std::error_code ec;
    // An error while looking counts as no report, since this overload does not throw.
    if (std::filesystem::exists(std::filesystem::path(ctx.TempFolder) / kReportFileName, ec))
        ReadWeatherReport(ctx);
}

int PrintSignatureRun(const SignatureRun& run) {
    for (const auto& path : run.Written)
        std::cout << path.string() << '\n';
    if (!run.NotWritten.empty())
        std::cerr << NotWrittenText(run) << '\n';
    return MadeEverySignature(run) ? kExitOk : kExitFailure;
}

} // namespace nimbrel
