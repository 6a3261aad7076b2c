#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/AppContext.h"
#include "mailclients/MailClientSetup.h"
#include "mailclients/MailProgramTypes.h"
#include "mailclients/OutlookExpressImport.h"

namespace nimbrel {

// Positions of MailProgBox; the position is also the stored MailProgram.
// The first three keep their stored numbers; the Linux clients follow.
enum class MailProgram : std::int32_t {
    OutlookExpress = 0,
    Thunderbird = 1,
    Other = 2,
    Evolution = 3,
    KMail = 4,
    ClawsMail = 5,
    Mutt = 6,
    NeoMutt = 7,
    Aerc = 8,
    Geary = 9,
};

// The entries of MailProgBox, by position.
std::vector<std::string> MailProgramNames();

// The client whose set-up can be undone at `position`, if any: Thunderbird
// and the clients set up through their configuration files.
const MailClientKind* UndoableClientAt(std::int32_t position);

// The stored number of the client to show until the user chooses: the first
// one with a configuration (in the order nimbrel-cli clients lists them),
// else the first one installed, else Other.
std::int32_t FirstFoundMailProgram();

// Whether the store names a default Outlook Express identity, the one
// ImportToOutlookExpress sets up. Nothing on Linux creates one: only a store
// carried over from an earlier installation holds it.
bool HoldsOutlookExpressIdentity(Store& store);

// The stored numbers of MailProgBox's entries, in the order shown; Outlook
// Express is among them only with `outlookExpress`.
std::vector<std::int32_t> ListedMailPrograms(bool outlookExpress);

// The user picked a mail program: the matching import runs at once with the
// dialog's current fields, for every identity with `all` where the client
// has several; "Other" (and any unknown position) imports nothing.
MailImportOutcome MailProgBoxChange(AppContext& ctx, std::int32_t position, const MailImportForm& form,
                                    const OutlookExpressPorts& outlookExpress, bool all = false);

// Set-up and undo of a configuration-file client, their outcome shown in a
// message box ("Information", or "Error" when nothing was done).
MailImportOutcome SetUpClientWithMessage(AppContext& ctx, const MailClientKind& client,
                                         const MailImportForm& form, bool all);
MailImportOutcome UndoClientWithMessage(AppContext& ctx, const MailClientKind& client);

} // namespace nimbrel
