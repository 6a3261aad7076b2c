/*
 * Sets up one mail client to use the signatures, undoes such set-ups, and lists the state of the
 * known clients. An import is parsed and checked against the client's abilities and the signature
 * folder before any CliApp exists, so a refused command line ends early. What remains goes with
 * SetupPorts to SetUpClient or UndoClient, and the SetupResult that comes back is turned into
 * console text and an exit status. Undoing all clients uses the same UndoClient, but judges and
 * prints each result itself.
 */
#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <thread>

#include "cli/CliApp.h"
#include "cli/CommandHelp.h"
#include "cli/Commands.h"
#include "core/Settings.h"
#include "mailclients/MailClients.h"
#include "mailclients/SetupJournal.h"
#include "platform/LinuxSystemState.h"
#include "platform/X11WindowCloser.h"

namespace nimbrel {
namespace {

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
        // As the last word, "--folder" has no value, matches no branch and ends as a usage error.
        // Otherwise the next word is taken whatever it looks like: "--folder --text" names a
        // folder "--text" and leaves the text option off.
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
    // An undo builds no form, so a folder given along with it is not looked at.
    if (!options.folder || options.undo)
        return std::nullopt;
    // With an error_code both queries answer false on an error instead of throwing, so a path that
    // cannot be examined is refused as well.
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
    // The option can only turn HTML off: with Html saved as false the form asks for text, with or
    // without "--text".
    return {options.folder.value_or(ctx.AppSettings.SigFolder), ctx.AppSettings.Html && !options.text};
}

// What a set-up answered, as the console shows it: done on stdout, anything
// else on stderr.
int Printed(const SetupResult& result, ConsoleUi& ui) {
    // NoImport counts as success along with Imported; each outcome without a case of its own falls
    // through to the failure output below.
    switch (result.Outcome) {
    case MailImportOutcome::Imported:
    case MailImportOutcome::NoImport:
        std::cout << result.Message << '\n';
        return kExitOk;
    case MailImportOutcome::Cancelled:
        std::cerr << "Nothing imported: pass --yes to confirm.\n";
        return kExitFailure;
    default:
        break;
    }
    if (result.Shown == ResultShown::ErrorReport)
        ui.ReportError(result.Message);
    else
        std::cerr << result.Message << '\n';
    return kExitFailure;
}

// Undo is tested first, so a client that lacks both abilities is reported for "--undo" when both
// options are given.
std::optional<std::string> UnavailableOption(const MailClient& client, const ImportOptions& options) {
    if (options.undo && !client.Undo)
        return "--undo";
    if (options.all && !client.EveryIdentity)
        return "--all";
    return std::nullopt;
}

} // namespace

int RunImportCommand(const Args& args) {
    const auto options = ParseOptions(args);
    // Bad options and an unknown program both leave client null, so they share one usage message;
    // past the check below, options is known to hold a value.
    const MailClient* client = options ? FindMailClient(options->program) : nullptr;
    if (!client)
        return UsageError(ImportUsage());
    if (const auto option = UnavailableOption(*client, *options)) {
        std::cerr << *option << " is not available for " << client->Id << ".\n";
        return kExitUsage;
    }
    if (const auto problem = FolderOptionProblem(*options)) {
        std::cerr << *problem << '\n';
        return kExitFailure;
    }
    CliApp app(options->yes);
    AppContext& ctx = app.Context();
    X11WindowCloser windows;
    SetupPorts ports{ctx, OutlookExpressPorts{windows, [](std::chrono::milliseconds wait) {
                                                  std::this_thread::sleep_for(wait);
                                              }}};
    // Undo wins over the set-up options and comes before LoadSettings, because only the form needs
    // the saved settings.
    if (options->undo)
        return Printed(UndoClient(*client, ports), app.UiPort());
    LoadSettings(ctx);
    return Printed(SetUpClient(*client, ports, FormFor(ctx, *options), options->all), app.UiPort());
}

namespace {

// Every client Nimbrel set up, undone one after the other; one that refuses
// (it runs) or fails stops no other. Before removing the program.
int UndoAllClients() {
    CliApp app(false);
    SetupPorts ports{app.Context(), std::nullopt};
    int exit = kExitOk;
    bool any = false;
    for (const MailClient& client : MailClients()) {
        // Clients passed over here leave "any" false, so a run that finds no journal with an undo
        // reports nothing to undo and still succeeds.
        if (!client.Undo || !SetupJournal::ForClient(client.Id).Exists())
            continue;
        any = true;
        const SetupResult result = UndoClient(client, ports);
        // Stricter than Printed: NoImport is not done here, so its message goes to stderr and the
        // run ends as a failure.
        const bool done = result.Outcome == MailImportOutcome::Imported;
        (done ? std::cout : std::cerr) << client.Id << ": " << result.Message << '\n';
        if (!done)
            exit = kExitFailure;
    }
    if (!any)
        std::cout << "Nothing to undo: Nimbrel has set up no mail client.\n";
    return exit;
}

} // namespace

int RunClientsCommand(const Args& args) {
    if (args.size() == 1 && args[0] == "--undo-all")
        return UndoAllClients();
    if (!args.empty())
        return UsageError("usage: nimbrel-cli clients [--undo-all]");
    const LinuxSystemState system;
    // Missing clients and warnings are part of the listing and do not change the exit status.
    for (const MailClientStatus& s : AllClientStatuses(system)) {
        std::cout << s.Id << ": " << (s.Found ? "found" : "not found") << ", "
                  << (s.Configured ? "configuration " : "no configuration, looked in ") << s.Where << ", "
                  << (s.SetUp ? "set up" : "not set up") << '\n';
        for (const std::string& warning : s.Warnings)
            std::cout << "  warning: " << warning << '\n';
    }
    return kExitOk;
}

} // namespace nimbrel
