#include "mailclients/MailClientSetup.h"

#include <cstdlib>
#include <sstream>

#include "mailclients/AercSetup.h"
#include "mailclients/ClawsSetup.h"
#include "mailclients/EvolutionSetup.h"
#include "mailclients/GearySetup.h"
#include "mailclients/KMailSetup.h"
#include "mailclients/MuttSetup.h"
#include "mailclients/SetupLock.h"
#include "mailclients/ThunderbirdImport.h"
#include "mailclients/ThunderbirdSandboxCopy.h"
#include "platform/Paths.h"
#include "platform/RunningProcess.h"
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

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    std::string folder;
    std::error_code ec;
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && fs::is_regular_file(fs::path(folder) / program, ec))
            return true;
    return false;
}

std::optional<fs::path> ConfigToChange(const MailClientKind& client) {
    const auto candidates = client.Candidates();
    if (auto found = FirstExisting(candidates))
        return found;
    if (client.CreateWhenMissing && OnPath(client.ProcessNames.front()))
        return candidates.front();
    return std::nullopt;
}

std::string LookedIn(const MailClientKind& client) {
    std::string text;
    for (const fs::path& p : client.Candidates())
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

std::string RunningMessage(const MailClientKind& client, const char* again) {
    return client.Name + " is running. Close it, then " + again + ": " + client.Name +
           " keeps its settings in memory and would write over the change." +
           (client.Id == "evolution" ? " Evolution's data services stop with: evolution --force-shutdown"
                                     : "");
}

std::string WarningsText(const MailClientKind& client, const fs::path& config) {
    std::string text;
    if (client.Warnings)
        for (const std::string& warning : client.Warnings(config))
            text += "\nWarning: " + warning;
    return text;
}

std::vector<std::string> Warnings(const MailClientKind& client, const fs::path& config) {
    return client.Warnings ? client.Warnings(config) : std::vector<std::string>{};
}

// mutt and NeoMutt can read one file: the record that holds it is the one
// both set up, report and undo, as one.
std::string RecordIdOf(const MailClientKind& client, const std::optional<fs::path>& config) {
    if (!config || SetupJournal::ForClient(client.Id).Records(*config))
        return client.Id;
    for (const MailClientKind& other : ConfigFileClients())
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

LockedRecord LockRecord(const MailClientKind& client, const std::optional<fs::path>& config) {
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

MailClientStatus ThunderbirdStatus() {
    MailClientStatus status{"thunderbird", "Thunderbird", false, false, "", false, {}};
    const auto folder = FindThunderbirdFolder(HomeFolder());
    if (!folder) {
        status.Where = (HomeFolder() / ".thunderbird").string() + " and the Snap and Flatpak folders";
        return status;
    }
    status.SetUp = SetupJournal::ForClient(status.Id).HoldsOurSettings();
    fs::path prefs;
    try {
        prefs = PrefsFileOf(*folder);
    } catch (const std::exception& e) {
        // Found, but its profiles.ini cannot be read: the list says why.
        status.Found = true;
        status.Where = folder->Path.string() + " (" + e.what() + ")";
        return status;
    }
    std::error_code ec;
    status.Found = status.Configured = fs::is_regular_file(prefs, ec);
    status.Where = status.Found ? prefs.string() : folder->Path.string();
    return status;
}

} // namespace

const std::vector<MailClientKind>& ConfigFileClients() {
    static const std::vector<MailClientKind> clients{EvolutionClient(), KMailClient(),   ClawsClient(),
                                                     MuttClient(),      NeoMuttClient(), AercClient(),
                                                     GearyClient()};
    return clients;
}

const MailClientKind* FindConfigFileClient(std::string_view id) {
    for (const MailClientKind& c : ConfigFileClients())
        if (c.Id == id)
            return &c;
    return nullptr;
}

const MailClientKind& ThunderbirdClient() {
    static const MailClientKind client = [] {
        MailClientKind kind;
        kind.Id = "thunderbird";
        kind.Name = "Thunderbird";
        kind.ProcessNames = {"thunderbird", "betterbird"};
        kind.Undo = [](SetupJournal& journal) {
            std::vector<std::string> report = journal.Undo();
            for (std::string& line : ForgetProfileCopies())
                report.push_back(std::move(line));
            return report;
        };
        return kind;
    }();
    return client;
}

SetupResult SetUpMailClient(const MailClientKind& client, const MailImportForm& form, bool all) {
    if (auto problem = FolderProblem(form.SigFolder))
        return {MailImportOutcome::Failed, "Nothing set up: " + *problem};
    const auto config = ConfigToChange(client);
    if (!config)
        return {MailImportOutcome::NotFound,
                "Nothing set up: " + client.Name + " was not found. Looked in: " + LookedIn(client) + "."};
    if (UserProcessRunning(client.ProcessNames))
        return {MailImportOutcome::ProfileInUse, RunningMessage(client, "set up again")};
    try {
        LockedRecord record = LockRecord(client, config);
        const std::string done = client.Apply(record.Journal, *config, TargetOf(form), all);
        return {MailImportOutcome::Imported,
                "Signature set up in " + client.Name + ": " + done + "." + WarningsText(client, *config)};
    } catch (const ClientRunningError&) {
        return {MailImportOutcome::ProfileInUse, RunningMessage(client, "set up again")};
    } catch (const SetupBusyError& e) {
        return {MailImportOutcome::Failed, e.what()};
    } catch (const NoAccountError& e) {
        return {MailImportOutcome::NotFound,
                "Nothing set up in " + client.Name + ": " + e.what() + " (" + config->string() + ")."};
    } catch (const std::exception& e) {
        // Files changed before the failure stay in the journal, so undo still covers them.
        return {MailImportOutcome::Failed, "Nothing more set up in " + client.Name + ": " + e.what()};
    }
}

SetupResult UndoMailClient(const MailClientKind& client) {
    const auto config = client.Candidates ? FirstExisting(client.Candidates()) : std::nullopt;
    const auto nothing = [&] {
        return SetupResult{MailImportOutcome::NotFound,
                           "Nothing to undo: Nimbrel has not set up " + client.Name + "."};
    };
    if (!SetupJournal::ForClient(RecordIdOf(client, config)).Exists())
        return nothing();
    if (UserProcessRunning(client.ProcessNames))
        return {MailImportOutcome::ProfileInUse, RunningMessage(client, "undo again")};
    try {
        LockedRecord record = LockRecord(client, config);
        // Undone meanwhile by another process.
        if (!record.Journal.Exists())
            return nothing();
        std::string text;
        for (const std::string& line : client.Undo ? client.Undo(record.Journal) : record.Journal.Undo())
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

MailClientStatus StatusOf(const MailClientKind& client) {
    const auto config = FirstExisting(client.Candidates());
    const bool found = config || OnPath(client.ProcessNames.front());
    return {client.Id,
            client.Name,
            found,
            config.has_value(),
            config ? config->string() : LookedIn(client),
            SetupJournal::ForClient(RecordIdOf(client, config)).HoldsOurSettings(),
            config ? Warnings(client, *config) : std::vector<std::string>{}};
}

std::vector<MailClientStatus> AllClientStatuses() {
    std::vector<MailClientStatus> all{ThunderbirdStatus()};
    for (const MailClientKind& client : ConfigFileClients())
        all.push_back(StatusOf(client));
    return all;
}

} // namespace nimbrel
