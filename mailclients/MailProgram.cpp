#include "mailclients/MailProgram.h"

#include "mailclients/ThunderbirdImport.h"

namespace nimbrel {

namespace {

constexpr const char* kClientIds[] = {"evolution", "kmail", "claws-mail", "mutt", "neomutt", "aerc", "geary"};
constexpr std::int32_t kFirstClientPosition = static_cast<std::int32_t>(MailProgram::Evolution);

MailImportOutcome Shown(AppContext& ctx, const SetupResult& result) {
    const bool done = result.Outcome == MailImportOutcome::Imported;
    ctx.Platform.UserInterface.MessageBox(done ? "Information" : "Error", result.Message,
                            done ? MsgIcon::Information : MsgIcon::Error, MsgButtons::Ok);
    return result.Outcome;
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
    const std::int32_t index = position - kFirstClientPosition;
    if (index < 0 || index >= static_cast<std::int32_t>(std::size(kClientIds)))
        return nullptr;
    return FindConfigFileClient(kClientIds[index]);
}

std::int32_t FirstFoundMailProgram() {
    const auto statuses = AllClientStatuses();
    if (statuses.front().Found)
        return static_cast<std::int32_t>(MailProgram::Thunderbird);
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(std::size(kClientIds)); ++i)
        for (const MailClientStatus& s : statuses)
            if (s.Id == kClientIds[i] && s.Found)
                return kFirstClientPosition + i;
    return static_cast<std::int32_t>(MailProgram::Other);
}

MailImportOutcome MailProgBoxChange(AppContext& ctx, std::int32_t position, const MailImportForm& form,
                                    const OutlookExpressPorts& outlookExpress, bool all) {
    const MailClientKind* client = UndoableClientAt(position);
    if (client && client->Apply)
        return SetUpClientWithMessage(ctx, *client, form, all);
    switch (static_cast<MailProgram>(position)) {
    case MailProgram::OutlookExpress:
        return ImportToOutlookExpress(ctx, form, outlookExpress);
    case MailProgram::Thunderbird:
        return ImportToThunderbird(ctx, form);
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
