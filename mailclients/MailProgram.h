#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/AppContext.h"
#include "mailclients/MailClients.h"
#include "mailclients/MailProgramTypes.h"

namespace nimbrel {

// One entry of MailProgBox: the stored MailProgram and the text shown.
struct MailProgramEntry {
    std::int32_t Number = kOtherMailProgram;
    std::string Name;
};

// The entries of MailProgBox in the order of their stored numbers: "Other"
// and every client of MailClients() listed with this store.
std::vector<MailProgramEntry> MailProgBoxEntries(Store& store);

// The stored number of the client to show until the user chooses: the first
// one with a configuration (in the order nimbrel-cli clients lists them),
// else the first one installed, else Other.
std::int32_t FirstFoundMailProgram(const SystemState& system);

// The user picked a mail program: the matching set-up runs at once with the
// dialog's current fields, for every identity with `all` where the client
// has several; "Other" (and any unknown number) sets up nothing (NoImport).
SetupResult MailProgBoxChange(SetupPorts& ports, std::int32_t number, const MailImportForm& form,
                              bool all = false);

// The question "Undo set-up" asks first (caption "Confirm"), naming what the
// undo takes out; no value when Nimbrel has set up nothing there, as the
// undo then only says so.
std::optional<std::string> UndoQuestion(const MailClient& client);
// "Undo set-up": asks the question first; No undoes nothing (Cancelled,
// shown nowhere).
SetupResult UndoClientAsking(const MailClient& client, SetupPorts& ports);

// Whether the client of this stored number is set up, as the Email Tools
// page says it under "My mail program"; empty for Other and for a client
// without a status of its own (Outlook Express).
std::string SetUpStateText(std::int32_t number, const SystemState& system);

// Shows a set-up's or an undo's result as the Email Tools page and the
// first run do: a box ("Information", or "Error" when nothing was done), the
// error report, or nothing. Answers its outcome.
MailImportOutcome ShowSetupResult(Ui& ui, const SetupResult& result);

} // namespace nimbrel
