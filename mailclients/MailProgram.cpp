/*
 * Maps the positions of the mail program list to clients and runs the import or undo that a
 * position stands for. Positions 0 to 2 are fixed entries, and from 3 on they index kClientIds, so
 * names, lookups and stored numbers all depend on that one table. A pick goes through
 * MailProgBoxChange, which prefers a client with its own Apply and otherwise falls back to the two
 * dedicated imports. Results of SetUpMailClient and UndoMailClient pass through Shown, which tells
 * the user and hands back the outcome.
 */
#include "mailclients/MailProgram.h"

#include "mailclients/ThunderbirdImport.h"

#include <string_view>

namespace nimbrel {

namespace {

// Must stay in the order of MailProgram from Evolution on, since an entry's index plus 3 is its
// stored number: mutt at index 3 is 6. MailProgramNames dereferences the lookup of every id here,
// so each must be one FindConfigFileClient knows.
constexpr const char* kClientIds[] = {"evolution", "kmail", "claws-mail", "mutt", "neomutt", "aerc", "geary"};
constexpr std::int32_t kFirstClientPosition = static_cast<std::int32_t>(MailProgram::Evolution);

MailImportOutcome Shown(AppContext& ctx, const SetupResult& result) {
    const bool done = result.Outcome == MailImportOutcome::Imported;
    ctx.Platform.UserInterface.MessageBox(done ? "Information" : "Error", result.Message,
                                          done ? MsgIcon::Information : MsgIcon::Error, MsgButtons::Ok);
    return result.Outcome;
}

// The stored number of a client as nimbrel-cli names it; Other for none.
std::int32_t MailProgramOf(std::string_view id) {
    if (id == "thunderbird")
        return static_cast<std::int32_t>(MailProgram::Thunderbird);
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(std::size(kClientIds)); ++i)
        if (id == kClientIds[i])
            return kFirstClientPosition + i;
    return static_cast<std::int32_t>(MailProgram::Other);
}

} // namespace

std::vector<std::string> MailProgramNames() {
    std::vector<std::string> names{"Outlook Express", "Mozilla Thunderbird", "Other"};
    for (const char* id : kClientIds)
        names.push_back(FindConfigFileClient(id)->Name);
    return names;
}

const MailClientKind* UndoableClientAt(std::int32_t position) {
    if (position == static_cast<std::int32_t>(MailProgram::Thunderbird))
        return &ThunderbirdClient();
    // Positions below 3 give a negative index and those past Geary one of 7 or more; both mean no
    // client. Position 4 gives 1, kmail.
    const std::int32_t index = position - kFirstClientPosition;
    if (index < 0 || index >= static_cast<std::int32_t>(std::size(kClientIds)))
        return nullptr;
    return FindConfigFileClient(kClientIds[index]);
}

std::int32_t FirstFoundMailProgram() {
    const auto statuses = AllClientStatuses();
    // Two passes over the same list, so a configured client late in it still beats one earlier
    // that is only installed.
    for (const bool configuredOnly : {true, false})
        for (const MailClientStatus& status : statuses)
            if (configuredOnly ? status.Configured : status.Found)
                return MailProgramOf(status.Id);
    return static_cast<std::int32_t>(MailProgram::Other);
}

bool HoldsOutlookExpressIdentity(Store& store) {
    constexpr const char* kIdentities = "Identities";
    return store.KeyExists(kIdentities) &&
           store.KindOf(kIdentities, "Default User ID") == ValueKind::String &&
           !store.ReadString(kIdentities, "Default User ID").empty();
}

std::vector<std::int32_t> ListedMailPrograms(bool outlookExpress) {
    std::vector<std::int32_t> listed;
    const auto count = static_cast<std::int32_t>(MailProgramNames().size());
    for (std::int32_t number = outlookExpress ? 0 : 1; number < count; ++number)
        listed.push_back(number);
    return listed;
}

MailImportOutcome MailProgBoxChange(AppContext& ctx, std::int32_t position, const MailImportForm& form,
                                    const OutlookExpressPorts& outlookExpress, bool all) {
    const MailClientKind* client = UndoableClientAt(position);
    // A client found here may lack an Apply and serve undo only; it then goes on to the switch.
    if (client && client->Apply)
        return SetUpClientWithMessage(ctx, *client, form, all);
    switch (static_cast<MailProgram>(position)) {
    case MailProgram::OutlookExpress:
        return ImportToOutlookExpress(ctx, form, outlookExpress);
    case MailProgram::Thunderbird:
        return ImportToThunderbird(ctx, form, all);
    default:
        break;
    }
    return MailImportOutcome::NoImport;
}

MailImportOutcome SetUpClientWithMessage(AppContext& ctx, const MailClientKind& client,
                                         const MailImportForm& form, bool all) {
    return Shown(ctx, SetUpMailClient(client, form, all));
}

MailImportOutcome UndoClientWithMessage(AppContext& ctx, const MailClientKind& client) {
    return Shown(ctx, UndoMailClient(client));
}

} // namespace nimbrel
