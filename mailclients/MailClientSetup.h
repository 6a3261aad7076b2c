#pragma once

#include "mailclients/MailClients.h"

namespace nimbrel {

// The set-up, undo and status of a client set up through its configuration
// files (client.Files), for its row in MailClients().

// Points the client's default identity (every one with `all`) at the default
// signature in form.SigFolder. Refuses while the client runs, keeps a
// copy of every file before its first change and replaces files atomically.
SetupResult SetUpMailClient(const MailClient& client, SetupPorts& ports, const MailImportForm& form,
                            bool all);
// Takes out what the set-ups changed and puts back what they replaced,
// leaving what the user or the client changed since.
SetupResult UndoMailClient(const MailClient& client, SetupPorts& ports);
// The record a client's undo works on: its own, or that of another client
// reading the same configuration file (mutt and NeoMutt).
SetupJournal RecordOf(const MailClient& client);
// Found when installed or when its configuration names an account.
MailClientStatus StatusOf(const MailClient& client, const SystemState& system);

// The message of a set-up or undo refused while the client runs; `again`
// says what to do once it is closed.
std::string RunningMessage(const MailClient& client, const char* again);

} // namespace nimbrel
