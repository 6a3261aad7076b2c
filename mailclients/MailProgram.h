#pragma once

#include <cstdint>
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

// Shows a set-up's or an undo's result as the Email Tools page and the
// first run do: a box ("Information", or "Error" when nothing was done), the
// error report, or nothing. Answers its outcome.
MailImportOutcome ShowSetupResult(Ui& ui, const SetupResult& result);

} // namespace nimbrel
