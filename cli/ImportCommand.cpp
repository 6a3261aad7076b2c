#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <thread>

#include "cli/CliApp.h"
#include "cli/Commands.h"
#include "core/Settings.h"
#include "mailclients/MailClientSetup.h"
#include "mailclients/OutlookExpressImport.h"
#include "mailclients/ThunderbirdImport.h"
#include "platform/X11WindowCloser.h"

namespace nimbrel {
namespace {

constexpr const char* kImportUsage =
    "usage: nimbrel-cli import "
    "outlook-express|thunderbird|evolution|kmail|claws-mail|mutt|neomutt|aerc|geary\n"
    "       [--folder DIR] [--text] [--yes] [--all] [--undo]";

struct ImportOptions {
    std::string program;
    std::optional<std::string> folder;
    bool text = false;
    bool yes = false;
    bool all = false;
    bool undo = false;
};

std::optional<ImportOptions> ParseOptions(const Args& args) {
    if (args.empty())
        return std::nullopt;
    ImportOptions options;
    options.program = args[0];
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--folder" && i + 1 < args.size())
            options.folder = args[++i];
        else if (args[i] == "--text")
            options.text = true;
        else if (args[i] == "--yes")
            options.yes = true;
        else if (args[i] == "--all")
            options.all = true;
        else if (args[i] == "--undo")
            options.undo = true;
        else
            return std::nullopt;
    }
    return options;
}

// The signature files are looked for in the folder: one that is not there,
// or is a file, would set the client up to sign with nothing.
std::optional<std::string> FolderOptionProblem(const ImportOptions& options) {
    if (!options.folder || options.undo)
        return std::nullopt;
    std::error_code ec;
    const std::filesystem::path folder(*options.folder);
    if (std::filesystem::is_directory(folder, ec))
        return std::nullopt;
    if (std::filesystem::exists(folder, ec))
        return "Nothing imported: " + *options.folder + " is not a folder.";
    return "Nothing imported: the signature folder " + *options.folder + " does not exist.";
}

// The dialog's fields start from the saved settings; the options change them.
MailImportForm FormFor(const AppContext& ctx, const ImportOptions& options) {
    return {options.folder.value_or(ctx.AppSettings.SigFolder), ctx.AppSettings.Html && !options.text};
}

int ExitFor(MailImportOutcome outcome, const std::string& notFound) {
    switch (outcome) {
    case MailImportOutcome::Imported:
    case MailImportOutcome::NoImport:
        return kExitOk;
    case MailImportOutcome::Cancelled:
        std::cerr << "Nothing imported: pass --yes to confirm.\n";
        return kExitFailure;
    case MailImportOutcome::NotFound:
        if (!notFound.empty())
            std::cerr << notFound << '\n';
        return kExitFailure;
    case MailImportOutcome::ProfileInUse:
    case MailImportOutcome::Failed:
        return kExitFailure; // the reason is printed already
    }
    return kExitFailure;
}

int ImportThunderbird(AppContext& ctx, const MailImportForm& form, bool all) {
    // The import itself says where it looked for a profile.
    return ExitFor(ImportToThunderbird(ctx, form, all), "");
}

int ImportOutlookExpress(AppContext& ctx, const MailImportForm& form) {
    X11WindowCloser windows;
    const OutlookExpressPorts ports{
        windows, [](std::chrono::milliseconds wait) { std::this_thread::sleep_for(wait); }};
    return ExitFor(ImportToOutlookExpress(ctx, form, ports),
                   "Nothing imported: the settings store holds no default Outlook Express identity "
                   "(Identities, \"Default User ID\").");
}

int RunConfigFileClient(const MailClientKind& client, const ImportOptions& options) {
    CliApp app(options.yes);
    AppContext& ctx = app.Context();
    SetupResult result;
    if (options.undo) {
        result = UndoMailClient(client);
    } else {
        LoadSettings(ctx);
        result = SetUpMailClient(client, FormFor(ctx, options), options.all);
    }
    (result.Outcome == MailImportOutcome::Imported ? std::cout : std::cerr) << result.Message << '\n';
    return result.Outcome == MailImportOutcome::Imported ? kExitOk : kExitFailure;
}

} // namespace

int RunImportCommand(const Args& args) {
    const auto options = ParseOptions(args);
    if (!options)
        return UsageError(kImportUsage);
    if (const auto problem = FolderOptionProblem(*options)) {
        std::cerr << *problem << '\n';
        return kExitFailure;
    }
    if (const MailClientKind* client = FindConfigFileClient(options->program))
        return RunConfigFileClient(*client, *options);
    if (options->program != "thunderbird" && options->program != "outlook-express")
        return UsageError(kImportUsage);
    if (options->program == "thunderbird" && options->undo)
        return RunConfigFileClient(ThunderbirdClient(), *options);
    if (options->program == "outlook-express" && (options->all || options->undo)) {
        std::cerr << "--all and --undo are not available for " << options->program << ".\n";
        return kExitUsage;
    }
    CliApp app(options->yes);
    AppContext& ctx = app.Context();
    LoadSettings(ctx);
    const MailImportForm form = FormFor(ctx, *options);
    return options->program == "thunderbird" ? ImportThunderbird(ctx, form, options->all)
                                             : ImportOutlookExpress(ctx, form);
}

int RunClientsCommand(const Args& args) {
    if (!args.empty())
        return UsageError("usage: nimbrel-cli clients");
    for (const MailClientStatus& s : AllClientStatuses()) {
        std::cout << s.Id << ": " << (s.Found ? "found" : "not found") << ", "
                  << (s.Configured ? "configuration " : "no configuration, looked in ") << s.Where << ", "
                  << (s.SetUp ? "set up" : "not set up") << '\n';
        for (const std::string& warning : s.Warnings)
            std::cout << "  warning: " << warning << '\n';
    }
    return kExitOk;
}

} // namespace nimbrel
