#include <filesystem>
#include <iostream>

#include "cli/CliApp.h"
#include "cli/Commands.h"
#include "core/Settings.h"
#include "platform/TextFile.h"
#include "signature/SignatureGenerator.h"

namespace nimbrel {

// For mail clients that run a command for their signature: the bytes exactly
// as the generator wrote them. The text default is made at every run, so
// only a signature folder that no run has written to yet has none.
int RunPrintCommand(const Args& args) {
    const bool html = args.size() == 1 && args[0] == "--html";
    if (!args.empty() && !html)
        return UsageError("usage: nimbrel-cli print [--html]");
    CliApp app;
    AppContext& ctx = app.Context();
    LoadSettings(ctx);
    const std::filesystem::path file(SigFolderPath(ctx.AppSettings.SigFolder) +
                                     std::string(html ? kDefaultHtmlSignature : kDefaultTextSignature));
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        std::cerr << "No signature has been made yet (" << file.string()
                  << " is missing): nimbrel-cli generate makes it";
        if (html)
            std::cerr << " when the active template is an HTML or text one (active template: "
                      << ctx.AppSettings.Sig_File << ")";
        std::cerr << '\n';
        return kExitFailure;
    }
    std::cout << ReadFileBytes(file) << std::flush;
    return kExitOk;
}

} // namespace nimbrel
