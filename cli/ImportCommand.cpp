#include <chrono>
#include <iostream>
#include <optional>
#include <thread>

#include "cli/CliApp.h"
#include "cli/Commands.h"
#include "core/Settings.h"
#include "mailclients/OutlookExpressImport.h"
#include "mailclients/ThunderbirdImport.h"
#include "platform/X11WindowCloser.h"

namespace nimbrel {
namespace {

constexpr const char* kImportUsage =
    "usage: nimbrel-cli import thunderbird|outlook-express [--folder DIR] [--text] [--yes]";

struct ImportOptions {
    std::string program;
    std::optional<std::string> folder;
    bool text = false;
    bool yes = false;
};

std::optional<ImportOptions> ParseOptions(const Args& args) {
    if (args.empty())
        return std::nullopt;
    ImportOptions options{args[0], std::nullopt, false, false};
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--folder" && i + 1 < args.size())
            options.folder = args[++i];
        else if (args[i] == "--text")
            options.text = true;
        else if (args[i] == "--yes")
            options.yes = true;
        else
            return std::nullopt;
    }
    return options;
}

// The dialog's fields start from the saved settings; the options change them.
MailImportForm FormFor(const AppContext& ctx, const ImportOptions& options) {
    return {options.folder.value_or(ctx.AppSettings.SigFolder), ctx.AppSettings.Html && !options.text};
}

int ExitFor(MailImportOutcome outcome, const std::string& notFound) {
    switch (outcome) {
    case MailImportOutcome::Imported:
    case MailImportOutcome::NoImport: return kExitOk;
    case MailImportOutcome::Cancelled:
        std::cerr << "Nothing imported: pass --yes to confirm.\n";
        return kExitFailure;
    case MailImportOutcome::NotFound:
        if (!notFound.empty())
            std::cerr << notFound << '\n';
        return kExitFailure;
    case MailImportOutcome::ProfileInUse:
    case MailImportOutcome::Failed: return kExitFailure; // the reason is printed already
    }
    return kExitFailure;
}

int ImportThunderbird(AppContext& ctx, const MailImportForm& form) {
    // The import itself says where it looked for a profile.
    return ExitFor(ImportToThunderbird(ctx, form), "");
}

int ImportOutlookExpress(AppContext& ctx, const MailImportForm& form) {
    X11WindowCloser windows;
    const OutlookExpressPorts ports{windows, [](std::chrono::milliseconds wait) { std::this_thread::sleep_for(wait); }};
    return ExitFor(ImportToOutlookExpress(ctx, form, ports),
                   "Nothing imported: the settings store holds no default Outlook Express identity "
                   "(Identities, \"Default User ID\").");
}

} // namespace

int RunImportCommand(const Args& args) {
    const auto options = ParseOptions(args);
    if (!options || (options->program != "thunderbird" && options->program != "outlook-express"))
        return UsageError(kImportUsage);
    CliApp app(options->yes);
    AppContext& ctx = app.Context();
    LoadSettings(ctx);
    const MailImportForm form = FormFor(ctx, *options);
    return options->program == "thunderbird" ? ImportThunderbird(ctx, form) : ImportOutlookExpress(ctx, form);
}

} // namespace nimbrel
