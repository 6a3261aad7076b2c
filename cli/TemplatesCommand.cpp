/*
 * Lists the catalogue in the order ReadCatalogue returns it, one line per entry with file name,
 * tab and display name, and marks the active template with a further tab and asterisk.
 */
#include <iostream>

#include "cli/CliApp.h"
#include "cli/Commands.h"
#include "core/TemplateCatalogue.h"

namespace nimbrel {

int RunTemplatesCommand(const Args& args) {
    if (!args.empty())
        return UsageError("usage: nimbrel-cli templates");
    CliApp app;
    AppContext& ctx = StartLikeTheTray(app);
    for (const CatalogueEntry& entry : ReadCatalogue(ctx.Platform.SettingsStore)) {
        std::cout << entry.FileName << '\t' << entry.DisplayName;
        if (entry.FileName == ctx.AppSettings.Sig_File)
            std::cout << "\t*";
        std::cout << '\n';
    }
    return kExitOk;
}

} // namespace nimbrel
