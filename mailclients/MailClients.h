#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/AppContext.h"
#include "mailclients/MailClientKind.h"
#include "mailclients/MailProgramTypes.h"
#include "mailclients/OutlookExpressImport.h"

namespace nimbrel {

// The stored MailProgram of "Other": no client, nothing to set up.
inline constexpr std::int32_t kOtherMailProgram = 2;

// What a set-up or an undo reaches besides the client's own files: the
// store, AppDir, the questions it asks (Ui) and the machine (SystemState) in
// the context; the windows Outlook Express is asked to close, where there
// are any to ask (none for the first run's offer and most tests).
struct SetupPorts {
    AppContext& Ctx;
    std::optional<OutlookExpressPorts> OutlookExpress;
};

struct MailClient;

// One client as nimbrel-cli clients lists it.
struct MailClientStatus {
    std::string Id;
    std::string Name;
    bool Found = false;      // installed, or its configuration names an account
    bool Configured = false; // Where is that configuration, not where it was looked for
    std::string Where;
    bool SetUp = false;                // Nimbrel's settings are in the configuration
    std::vector<std::string> Warnings; // what keeps them from taking effect
    const MailClient* Client = nullptr;
};

// One row of the table of mail clients: everything the Email Tools page,
// nimbrel-cli, the first run's offer, the completion and the manual page
// know of a client.
struct MailClient {
    std::int32_t Number = kOtherMailProgram; // stored as MailProgram; its entry's data in MailProgBox
    std::string Id;                          // as nimbrel-cli names it
    std::string Name;                        // as the user knows it
    std::string ListName;                    // its entry in MailProgBox
    // How it is found: installed as one of these (the first program is the
    // one looked for on PATH; any of them running blocks a set-up), or
    // through its configuration (Status).
    std::vector<std::string> Programs;
    std::vector<std::string> Flatpaks;
    std::vector<std::string> Snaps;
    bool EveryIdentity = false; // a set-up may take every identity (--all)
    // Listed in MailProgBox only while this holds; empty: always.
    std::function<bool(Store&)> ListedWhen;
    // Its set-up and undo; no Undo where the set-up keeps no record.
    std::function<SetupResult(const MailClient&, SetupPorts&, const MailImportForm&, bool all)> SetUp;
    std::function<SetupResult(const MailClient&, SetupPorts&)> Undo;
    // Where its configuration is and whether Nimbrel is set up in it; no
    // Status for a client whose configuration is not in files of its own
    // (Outlook Express, in the store): nimbrel-cli clients leaves it out.
    std::function<MailClientStatus(const MailClient&, const SystemState&)> Status;
    // Its configuration files and their format, for the clients set up
    // through them.
    MailClientKind Files;
};

// Every client, in the order nimbrel-cli lists them.
const std::vector<MailClient>& MailClients();
const MailClient* FindMailClient(std::string_view id);
const MailClient* MailClientNumbered(std::int32_t number);

// Whether one of the client's programs, Flatpaks or Snaps is installed.
bool ClientInstalled(const MailClient& client, const SystemState& system);

// The client's set-up and undo. An unexpected error comes back as Failed,
// for the error report; nothing is shown here.
SetupResult SetUpClient(const MailClient& client, SetupPorts& ports, const MailImportForm& form, bool all);
SetupResult UndoClient(const MailClient& client, SetupPorts& ports);

// Each client with a Status, in table order.
std::vector<MailClientStatus> AllClientStatuses(const SystemState& system);

} // namespace nimbrel
