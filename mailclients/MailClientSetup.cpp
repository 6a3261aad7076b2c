#include "mailclients/MailClientSetup.h"

#include "platform/TextFile.h"

namespace nimbrel {
namespace fs = std::filesystem;

namespace {

// A link to nothing counts: it is the file the user meant, and the set-up
// says what is wrong with it.
std::optional<fs::path> FirstExisting(const std::vector<fs::path>& candidates) {
    std::error_code ec;
    for (const fs::path& p : candidates)
        if (fs::symlink_status(p, ec).type() != fs::file_type::not_found)
            return p;
    return std::nullopt;
}

std::optional<fs::path> ConfigToChange(const MailClient& client, const SystemState& system) {
    const auto candidates = client.Files.Candidates();
    if (auto found = FirstExisting(candidates))
        return found;
    if (client.Files.CreateWhenMissing && system.ProgramOnPath(client.Programs.front()))
        return candidates.front();
    return std::nullopt;
}

std::string LookedIn(const MailClient& client) {
    std::string text;
    for (const fs::path& p : client.Files.Candidates())
        text += (text.empty() ? "" : ", ") + p.string();
    return text;
}

// The set-ups write the folder into other programs' files: it must name one
// place, whatever the program reading it takes as its current folder.
std::optional<std::string> FolderProblem(const std::string& folder) {
    if (folder.empty() || folder.front() != '/')
        return "The signature folder \"" + folder + "\" is not a full path starting with /.";
    for (char c : folder)
        if (static_cast<unsigned char>(c) < 0x20)
            return "The signature folder holds a line break or another control character.";
    return std::nullopt;
}

SignatureTarget TargetOf(const MailImportForm& form) {
    return {form.SigFolder + kDefaultTextSignature, form.SigFolder + DefaultSignatureFile(form), form.Html};
}

std::vector<std::string> Warnings(const MailClient& client, const fs::path& config) {
    return client.Files.Warnings ? client.Files.Warnings(config) : std::vector<std::string>{};
}

std::string WarningsText(const MailClient& client, const fs::path& config) {
    std::string text;
    for (const std::string& warning : Warnings(client, config))
        text += "\nWarning: " + warning;
    return text;
}

bool NamesAccount(const MailClient& client, const fs::path& config) {
    return !client.Files.NamesAccount || client.Files.NamesAccount(config);
}

} // namespace

std::string RunningMessage(const MailClient& client, const char* again) {
    const std::string& hint = client.Files.RunningHint;
    return client.Name + " is running. Close it, then " + again + ": " + client.Name +
           " keeps its settings in memory and would write over the change." + (hint.empty() ? "" : " ") +
           hint;
}

SetupResult SetUpMailClient(const MailClient& client, SetupPorts& ports, const MailImportForm& form,
                            bool all) {
    if (auto problem = FolderProblem(form.SigFolder))
        return {MailImportOutcome::Failed, "Nothing set up: " + *problem};
    const SystemState& system = ports.Ctx.Platform.System;
    const auto config = ConfigToChange(client, system);
    if (!config)
        return {MailImportOutcome::NotFound,
                "Nothing set up: " + client.Name + " was not found. Looked in: " + LookedIn(client) + "."};
    if (system.UserProcessRunning(client.Programs))
        return {MailImportOutcome::ProfileInUse, RunningMessage(client, "set up again")};
    SetupJournal journal = SetupJournal::ForClient(client.Id);
    try {
        const std::string done = client.Files.Apply(journal, *config, TargetOf(form), all, system);
        return {MailImportOutcome::Imported,
                "Signature set up in " + client.Name + ": " + done + "." + WarningsText(client, *config)};
    } catch (const ClientRunningError&) {
        return {MailImportOutcome::ProfileInUse, RunningMessage(client, "set up again")};
    } catch (const NoAccountError& e) {
        return {MailImportOutcome::NotFound,
                "Nothing set up in " + client.Name + ": " + e.what() + " (" + config->string() + ")."};
    } catch (const std::exception& e) {
        // Files changed before the failure stay in the journal, so undo still covers them.
        return {MailImportOutcome::Failed, "Nothing more set up in " + client.Name + ": " + e.what()};
    }
}

SetupResult UndoMailClient(const MailClient& client, SetupPorts& ports) {
    SetupJournal journal = SetupJournal::ForClient(client.Id);
    if (!journal.Exists())
        return {MailImportOutcome::NotFound, "Nothing to undo: Nimbrel has not set up " + client.Name + "."};
    const SystemState& system = ports.Ctx.Platform.System;
    if (system.UserProcessRunning(client.Programs))
        return {MailImportOutcome::ProfileInUse, RunningMessage(client, "undo again")};
    try {
        std::string text;
        for (const std::string& line :
             client.Files.Undo ? client.Files.Undo(journal, system) : journal.Undo())
            text += (text.empty() ? "" : "\n") + line;
        return {MailImportOutcome::Imported, text};
    } catch (const ClientRunningError&) {
        return {MailImportOutcome::ProfileInUse, RunningMessage(client, "undo again")};
    } catch (const std::exception& e) {
        return {MailImportOutcome::Failed, "Undo of " + client.Name + " stopped: " + e.what()};
    }
}

MailClientStatus StatusOf(const MailClient& client, const SystemState& system) {
    auto config = FirstExisting(client.Files.Candidates());
    if (config && !NamesAccount(client, *config))
        config.reset();
    return {client.Id,
            client.Name,
            config || ClientInstalled(client, system),
            config.has_value(),
            config ? config->string() : LookedIn(client),
            SetupJournal::ForClient(client.Id).HoldsOurSettings(),
            config ? Warnings(client, *config) : std::vector<std::string>{},
            &client};
}

} // namespace nimbrel
