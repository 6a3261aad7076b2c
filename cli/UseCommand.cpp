#include <iostream>

#include "cli/CliApp.h"
#include "cli/Commands.h"
#include "cli/SignatureOutput.h"
#include "core/ActiveTemplate.h"
#include "core/TemplateCatalogue.h"
#include "signature/SignatureGenerator.h"

namespace nimbrel {

// The tray's template menu, without its download: the signature is made at
// once from the last downloaded report.
int RunUseCommand(const Args& args) {
    if (args.size() != 1)
        return UsageError("usage: nimbrel-cli use DISPLAY-NAME");
    const std::string& displayName = args[0];
    CliApp app;
    AppContext& ctx = StartLikeTheTray(app);
    if (!DisplayNameInUse(ctx, displayName)) {
        std::cerr << "No template is named \"" << displayName
                  << "\" (letter case counts; nimbrel-cli templates lists them)\n";
        return kExitFailure;
    }
    CreateSigsFolder(ctx);
    ChooseActiveTemplate(ctx, displayName);
    SignatureRun run;
    RequestSignature(ctx, [&] {
        ReadStoredReportIfAny(ctx);
        run = GenerateSignatures(ctx);
        ctx.Requests.SignatureRequested = false;
    });
    return PrintSignatureRun(run);
}

} // namespace nimbrel
