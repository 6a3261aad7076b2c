/*
 * Keeps one table of the supported mail clients and sends set-up, undo and status requests through
 * the function objects stored in its rows. Callers look a row up by id or stored number and pass
 * it to SetUpClient or UndoClient, which call the row's own function and turn an exception into a
 * result. The table is built once and then handed out by reference, so the row pointers given to
 * callers stay good. An empty function in a row means that the client does not offer that
 * operation.
 */
#include "mailclients/MailClients.h"

#include <algorithm>
#include <exception>

#include "mailclients/AercSetup.h"
#include "mailclients/ClawsSetup.h"
#include "mailclients/EvolutionSetup.h"
#include "mailclients/GearySetup.h"
#include "mailclients/KMailSetup.h"
#include "mailclients/MailClientSetup.h"
#include "mailclients/MuttSetup.h"
#include "mailclients/ThunderbirdImport.h"

namespace nimbrel {

namespace {

// Adapts the import to the signature of MailClient::SetUp. The pointer leads into the optional
// held by ports, so it is good only while ports lives, and it is null when there are no windows to
// ask.
SetupResult OutlookExpressSetUp(const MailClient&, SetupPorts& ports, const MailImportForm& form, bool) {
    return ImportToOutlookExpress(ports.Ctx, form, ports.OutlookExpress ? &*ports.OutlookExpress : nullptr);
}

SetupResult ThunderbirdSetUp(const MailClient&, SetupPorts& ports, const MailImportForm& form, bool all) {
    return ImportToThunderbird(ports.Ctx, form, all);
}

// A client set up through its configuration files.
MailClient FileClient(std::int32_t number, std::string id, std::string name,
                      std::vector<std::string> programs, std::vector<std::string> flatpaks,
                      MailClientKind files) {
    // The name fills two fields, so it is copied before the list below moves it away. Without the
    // copy, the entry in MailProgBox could come out empty.
    std::string listName = name;
    return {number,
            std::move(id),
            std::move(name),
            std::move(listName),
            std::move(programs),
            std::move(flatpaks),
            {},
            true,
            {},
            SetUpMailClient,
            UndoMailClient,
            StatusOf,
            std::move(files)};
}

// The rows are filled by position, so a field added to or moved within MailClient must be matched
// here and in FileClient. Empty braces in the function places leave an empty std::function, which
// the callers test before they call: Outlook Express has neither Undo nor Status.
std::vector<MailClient> Table() {
    return {
        // Number 0 and 1 keep the meanings they have in stored settings; 2 is Other.
        {0,
         "outlook-express",
         "Outlook Express",
         "Outlook Express",
         {},
         {},
         {},
         false,
         HoldsOutlookExpressIdentity,
         OutlookExpressSetUp,
         {},
         {},
         {}},
        {1,
         kThunderbirdId,
         "Thunderbird",
         "Mozilla Thunderbird",
         {"thunderbird", "betterbird"},
         {"org.mozilla.Thunderbird", "net.thunderbird.Thunderbird", "eu.betterbird.Betterbird"},
         {"thunderbird"},
         true,
         {},
         ThunderbirdSetUp,
         UndoMailClient,
         ThunderbirdStatus,
         ThunderbirdFiles()},
        FileClient(3, "evolution", "Evolution", {"evolution"}, {"org.gnome.Evolution"}, EvolutionClient()),
        FileClient(4, "kmail", "KMail", {"kmail", "kontact"}, {"org.kde.kmail2"}, KMailClient()),
        FileClient(5, "claws-mail", "Claws Mail", {"claws-mail"}, {}, ClawsClient()),
        FileClient(6, "mutt", "mutt", {"mutt"}, {}, MuttClient()),
        FileClient(7, "neomutt", "NeoMutt", {"neomutt"}, {}, NeoMuttClient()),
        FileClient(8, "aerc", "aerc", {"aerc"}, {}, AercClient()),
        FileClient(9, "geary", "Geary", {"geary"}, {"org.gnome.Geary"}, GearyClient()),
    };
}

} // namespace

const std::vector<MailClient>& MailClients() {
    // Built on the first call and constant from then on, so pointers to its rows stay valid until
    // the program ends.
    static const std::vector<MailClient> clients = Table();
    return clients;
}

const MailClient* FindMailClient(std::string_view id) {
    for (const MailClient& client : MailClients())
        if (client.Id == id)
            return &client;
    return nullptr;
}

const MailClient* MailClientNumbered(std::int32_t number) {
    for (const MailClient& client : MailClients())
        if (client.Number == number)
            return &client;
    // No row carries 2, so kOtherMailProgram ends up here like an unknown number, and callers must
    // handle the null.
    return nullptr;
}

bool ClientInstalled(const MailClient& client, const SystemState& system) {
    // An empty list answers false, so a client without Flatpaks or Snaps needs no special case.
    // The checks run in order and stop at the first hit: the Flatpaks are not asked about once a
    // program is found on PATH.
    const auto any = [](const std::vector<std::string>& names, auto installed) {
        return std::any_of(names.begin(), names.end(), installed);
    };
    return any(client.Programs, [&](const std::string& p) { return system.ProgramOnPath(p); }) ||
           any(client.Flatpaks, [&](const std::string& f) { return system.FlatpakInstalled(f); }) ||
           any(client.Snaps, [&](const std::string& s) { return system.SnapInstalled(s); });
}

// The set-ups answer what they did; an error none of them expected is
// carried to the caller's error report instead of ending the caller.
SetupResult SetUpClient(const MailClient& client, SetupPorts& ports, const MailImportForm& form, bool all) {
    try {
        // The request for every identity is dropped for a client that cannot take it: with
        // EveryIdentity false, as for Outlook Express, `all` reaches the set-up as false. SetUp is
        // called untested, so a new row must fill it in.
        return client.SetUp(client, ports, form, all && client.EveryIdentity);
    } catch (const std::exception& error) {
        return {MailImportOutcome::Failed, error.what(), ResultShown::ErrorReport};
    }
}

SetupResult UndoClient(const MailClient& client, SetupPorts& ports) {
    // Tested before the call because calling an empty std::function throws, and the user would
    // then get an error report instead of this plain answer.
    if (!client.Undo)
        return {MailImportOutcome::NotFound,
                "Nothing to undo: Nimbrel keeps no record of " + client.Name + "."};
    try {
        return client.Undo(client, ports);
    } catch (const std::exception& error) {
        return {MailImportOutcome::Failed, error.what(), ResultShown::ErrorReport};
    }
}

std::vector<MailClientStatus> AllClientStatuses(const SystemState& system) {
    std::vector<MailClientStatus> all;
    // Rows without a Status are skipped, so positions in the result do not match positions in the
    // table. Use the Client pointer or the Id to get back to a row.
    for (const MailClient& client : MailClients())
        if (client.Status)
            all.push_back(client.Status(client, system));
    return all;
}

} // namespace nimbrel
