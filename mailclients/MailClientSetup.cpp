#include "mailclients/MailClientSetup.h"

#include "mailclients/SetupLock.h"
#include "platform/TextFile.h"

namespace nimbrel {
namespace fs = std::filesystem;

namespace {

// A link to nothing counts: it is the file the user meant, and the set-up
// says what is wrong with it.
std::optional<fs::path> FirstExisting(const std::vector<fs::path>& candidates) {
    // Anything but not_found counts, so a path that cannot be examined, for instance for lack of
    // permission, is also taken as existing.
    std::error_code ec;
    for (const fs::path& p : candidates)
        if (fs::symlink_status(p, ec).type() != fs::file_type::not_found)
            return p;
    return std::nullopt;
}

bool NamesAccount(const MailClient& client, const fs::path& config) {
    return !client.Files.NamesAccount || client.Files.NamesAccount(config);
}

// The first candidate that names an account, else the first that exists: a
// folder another program made (GNOME's data server writes Evolution's host
// folder for every user) must not hide the one the client really uses.
std::optional<fs::path> ChosenConfig(const MailClient& client) {
    const auto candidates = client.Files.Candidates();
    std::error_code ec;
    for (const fs::path& p : candidates)
        if (fs::symlink_status(p, ec).type() != fs::file_type::not_found && NamesAccount(client, p))
            return p;
    return FirstExisting(candidates);
}

std::optional<fs::path> ConfigToChange(const MailClient& client, const SystemState& system) {
    const auto candidates = client.Files.Candidates();
    if (auto found = ChosenConfig(client))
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
    // A line break in the path would split the entry in a configuration made of lines. The cast
    // lets UTF-8 bytes from 0x80 up pass.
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

// mutt and NeoMutt can read one file: the record that holds it is the one
// both set up, report and undo, as one.
std::string RecordIdOf(const MailClient& client, const std::optional<fs::path>& config) {
    if (!config || SetupJournal::ForClient(client.Id).Records(*config))
        return client.Id;
    for (const MailClient& other : MailClients())
        if (other.Id != client.Id && SetupJournal::ForClient(other.Id).Records(*config))
            return other.Id;
    return client.Id;
}

// The record a set-up or undo works on, with its lock and the lock of the
// configuration file, so that neither another set-up of the client nor one
// of another client reading the same file runs meanwhile.
struct LockedRecord {
    SetupJournal Journal;
    SetupLock Record;
    std::optional<SetupLock> File;
};

LockedRecord LockRecord(const MailClient& client, const std::optional<fs::path>& config) {
    for (int attempt = 0;; ++attempt) {
        const std::string id = RecordIdOf(client, config);
        SetupLock record = SetupLock::ForRecord(id, client.Name);
        std::optional<SetupLock> file;
        if (config)
            file.emplace(SetupLock::ForFile(*config, client.Name));
        // Another process may have recorded the file under another client
        // while this one waited: then that record is the one to lock.
        if (attempt == 3 || RecordIdOf(client, config) == id)
            return {SetupJournal::ForClient(id), std::move(record), std::move(file)};
    }
}

std::optional<fs::path> ConfigOf(const MailClient& client) {
    return client.Files.Candidates ? ChosenConfig(client) : std::nullopt;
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
    try {
        LockedRecord record = LockRecord(client, config);
        const std::string done = client.Files.Apply(record.Journal, *config, TargetOf(form), all, system);
        return {MailImportOutcome::Imported,
                "Signature set up in " + client.Name + ": " + done + "." + WarningsText(client, *config)};
    } catch (const ClientRunningError&) {
        return {MailImportOutcome::ProfileInUse, RunningMessage(client, "set up again")};
    } catch (const SetupBusyError& e) {
        return {MailImportOutcome::Failed, e.what()};
    } catch (const CannotSetUpError& e) {
        return {MailImportOutcome::Failed, "Nothing set up in " + client.Name + ": " + e.what() + "."};
    } catch (const NoAccountError& e) {
        return {MailImportOutcome::NotFound,
                "Nothing set up in " + client.Name + ": " + e.what() + " (" + config->string() + ")."};
    } catch (const std::exception& e) {
        // Files changed before the failure stay in the journal, so undo still covers them.
        return {MailImportOutcome::Failed, "Nothing more set up in " + client.Name + ": " + e.what()};
    }
}

SetupResult UndoMailClient(const MailClient& client, SetupPorts& ports) {
    const auto config = ConfigOf(client);
    const auto nothing = [&] {
        return SetupResult{MailImportOutcome::NotFound,
                           "Nothing to undo: Nimbrel has not set up " + client.Name + "."};
    };
    if (!SetupJournal::ForClient(RecordIdOf(client, config)).Exists())
        return nothing();
    const SystemState& system = ports.Ctx.Platform.System;
    if (system.UserProcessRunning(client.Programs))
        return {MailImportOutcome::ProfileInUse, RunningMessage(client, "undo again")};
    try {
        LockedRecord record = LockRecord(client, config);
        // Undone meanwhile by another process.
        if (!record.Journal.Exists())
            return nothing();
        std::string text;
        for (const std::string& line :
             client.Files.Undo ? client.Files.Undo(record.Journal, system) : record.Journal.Undo())
            text += (text.empty() ? "" : "\n") + line;
        // Only a set-up cut short before it changed anything was recorded.
        if (text.empty())
            return nothing();
        return {MailImportOutcome::Imported, text};
    } catch (const ClientRunningError&) {
        return {MailImportOutcome::ProfileInUse, RunningMessage(client, "undo again")};
    } catch (const SetupBusyError& e) {
        return {MailImportOutcome::Failed, e.what()};
    } catch (const std::exception& e) {
        return {MailImportOutcome::Failed, "Undo of " + client.Name + " stopped: " + e.what()};
    }
}

SetupJournal RecordOf(const MailClient& client) {
    return SetupJournal::ForClient(RecordIdOf(client, ConfigOf(client)));
}

MailClientStatus StatusOf(const MailClient& client, const SystemState& system) {
    auto config = ChosenConfig(client);
    if (config && !NamesAccount(client, *config))
        config.reset();
    return {client.Id,
            client.Name,
            config || ClientInstalled(client, system),
            config.has_value(),
            config ? config->string() : LookedIn(client),
            SetupJournal::ForClient(RecordIdOf(client, config)).HoldsOurSettings(),
            config ? Warnings(client, *config) : std::vector<std::string>{},
            &client};
}

} // namespace nimbrel
