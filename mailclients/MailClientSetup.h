#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mailclients/MailClientKind.h"
#include "mailclients/MailProgramTypes.h"

namespace nimbrel {

// The clients set up through their configuration files, in the order
// nimbrel-cli and the Email Tools page list them.
const std::vector<MailClientKind>& ConfigFileClients();
const MailClientKind* FindConfigFileClient(std::string_view id);
// Thunderbird and Betterbird, for undo only: ImportToThunderbird sets them up.
const MailClientKind& ThunderbirdClient();

struct SetupResult {
    MailImportOutcome Outcome = MailImportOutcome::Failed;
    std::string Message; // for the user, whatever the outcome
};

// Points the client's default identity (every one with `all`) at the default
// signature in form.SigFolder. Refuses while the client runs, keeps a
// copy of every file before its first change and replaces files atomically.
SetupResult SetUpMailClient(const MailClientKind& client, const MailImportForm& form, bool all);
// Takes out what the set-ups changed and puts back what they replaced,
// leaving what the user or the client changed since.
SetupResult UndoMailClient(const MailClientKind& client);

struct MailClientStatus {
    std::string Id;
    std::string Name;
    bool Found = false;      // installed or configured
    bool Configured = false; // Where is its configuration, not where it was looked for
    std::string Where;
    bool SetUp = false;                // Nimbrel's settings are in the configuration
    std::vector<std::string> Warnings; // what keeps them from taking effect
};
MailClientStatus StatusOf(const MailClientKind& client);
// Thunderbird (and Betterbird) first, then the configuration-file clients.
std::vector<MailClientStatus> AllClientStatuses();

} // namespace nimbrel
