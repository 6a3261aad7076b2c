/*
 * Connects the mail program choice in the settings to the table of clients: it builds the list,
 * picks a first choice, runs the set-up or undo and words the state and the result. Stored numbers
 * are turned into rows through MailClientNumbered, where no row means "Other". The set-up and undo
 * functions return a SetupResult without showing it, and ShowSetupResult is the separate step that
 * does.
 */
#include "mailclients/MailProgram.h"

#include <algorithm>

#include "mailclients/MailClientSetup.h"
#include "mailclients/SetupJournal.h"

namespace nimbrel {

std::vector<MailProgramEntry> MailProgBoxEntries(Store& store) {
    std::vector<MailProgramEntry> entries{{kOtherMailProgram, "Other"}};
    for (const MailClient& client : MailClients())
        if (!client.ListedWhen || client.ListedWhen(store))
            entries.push_back({client.Number, client.ListName});
    // "Other" was put in first but belongs at its number: 2, 0, 1, 3 becomes 0, 1, 2, 3. Where
    // Outlook Express is not listed, the order starts 1, 2, 3.
    std::sort(entries.begin(), entries.end(),
              [](const MailProgramEntry& a, const MailProgramEntry& b) { return a.Number < b.Number; });
    return entries;
}

std::int32_t FirstFoundMailProgram(const SystemState& system) {
    // The statuses are gathered once and gone over twice, first for a configuration and then for
    // mere presence. If Evolution is installed without an account and aerc has one, the answer is
    // 8, although Evolution comes earlier in the table. Client is followed untested, so a Status
    // function must set it.
    const auto statuses = AllClientStatuses(system);
    for (const bool configuredOnly : {true, false})
        for (const MailClientStatus& status : statuses)
            if (configuredOnly ? status.Configured : status.Found)
                return status.Client->Number;
    return kOtherMailProgram;
}

SetupResult MailProgBoxChange(SetupPorts& ports, std::int32_t number, const MailImportForm& form, bool all) {
    const MailClient* client = MailClientNumbered(number);
    if (!client)
        return {MailImportOutcome::NoImport, "", ResultShown::Nothing};
    return SetUpClient(*client, ports, form, all);
}

std::optional<std::string> UndoQuestion(const MailClient& client) {
    // The journal decides whether there is a question at all. Its descriptions become the list in
    // the text, one line for each.
    const SetupJournal journal = RecordOf(client);
    if (!journal.Exists())
        return std::nullopt;
    std::string text = "Undo the set-up of " + client.Name + "? This takes out what Nimbrel changed:";
    for (const std::string& line : journal.Describe())
        text += "\n\r- " + line;
    return text + "\n\r\n\rWhat you or " + client.Name + " changed since stays as it is.";
}

SetupResult UndoClientAsking(const MailClient& client, SetupPorts& ports) {
    // Without a record the undo runs straight away, as there is nothing to confirm and its result
    // tells the user so. With one, an answer other than Yes leaves before anything is touched.
    if (const std::optional<std::string> question = UndoQuestion(client)) {
        const MsgAnswer answer = ports.Ctx.Platform.UserInterface.MessageBox(
            "Confirm", *question, MsgIcon::Question, MsgButtons::YesNo);
        if (answer != MsgAnswer::Yes)
            return {MailImportOutcome::Cancelled, "", ResultShown::Nothing};
    }
    return UndoClient(client, ports);
}

std::string SetUpStateText(std::int32_t number, const SystemState& system) {
    const MailClient* client = MailClientNumbered(number);
    if (!client || !client->Status)
        return {};
    const MailClientStatus status = client->Status(*client, system);
    // SetUp is tested before Found, so a client whose configuration holds the settings is reported
    // as set up even if its Found is false.
    if (status.SetUp)
        return "Set up: " + client->Name + " signs with the Nimbrel signature (" + status.Where + ").";
    if (status.Found)
        return "Not set up: " + client->Name + " does not use the Nimbrel signature.";
    return "Not set up: " + client->Name + " was not found (looked in " + status.Where + ").";
}

MailImportOutcome ShowSetupResult(Ui& ui, const SetupResult& result) {
    // Imported alone counts as success, so Cancelled or NotFound with Box shown would appear under
    // "Error".
    const bool done = result.Outcome == MailImportOutcome::Imported;
    switch (result.Shown) {
    case ResultShown::Box:
        ui.MessageBox(done ? "Information" : "Error", result.Message,
                      done ? MsgIcon::Information : MsgIcon::Error, MsgButtons::Ok);
        break;
    case ResultShown::ErrorReport:
        ui.ReportError(result.Message);
        break;
    case ResultShown::Nothing:
        break;
    }
    return result.Outcome;
}

} // namespace nimbrel
