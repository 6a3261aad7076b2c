#include "mailclients/MailProgram.h"

#include <algorithm>

namespace nimbrel {

std::vector<MailProgramEntry> MailProgBoxEntries(Store& store) {
    std::vector<MailProgramEntry> entries{{kOtherMailProgram, "Other"}};
    for (const MailClient& client : MailClients())
        if (!client.ListedWhen || client.ListedWhen(store))
            entries.push_back({client.Number, client.ListName});
    std::sort(entries.begin(), entries.end(),
              [](const MailProgramEntry& a, const MailProgramEntry& b) { return a.Number < b.Number; });
    return entries;
}

std::int32_t FirstFoundMailProgram(const SystemState& system) {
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

MailImportOutcome ShowSetupResult(Ui& ui, const SetupResult& result) {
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
