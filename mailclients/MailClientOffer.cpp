/*
 * Asks the user once whether to put the signature into the mail clients found, and sets them up on
 * Yes. ClientsToOffer filters the client statuses, OfferMailClientSetUp turns their names into the
 * question, stores that it was asked and then runs the set-ups one after another. The stored value
 * is what makes later calls find nothing to offer.
 */
#include "mailclients/MailClientOffer.h"

#include <algorithm>

#include "core/Data.h"
#include "mailclients/MailClients.h"
#include "mailclients/MailProgram.h"

namespace nimbrel {

namespace {

std::string JoinedNames(const std::vector<std::string>& names) {
    std::string joined;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The last name is joined with "and", the ones before it with commas: three names give "A,
        // B and C", two give "A and B", one stands alone.
        if (i > 0)
            joined += i + 1 == names.size() ? " and " : ", ";
        joined += names[i];
    }
    return joined;
}

// NeoMutt reads mutt's ~/.muttrc when it has no file of its own: one set-up
// of that file serves both, so the client listed first stands for the file.
bool SharesConfiguration(const std::vector<MailClientStatus>& offered, const MailClientStatus& client) {
    // Where is compared as text, so two clients share a file only when both report the same path
    // string.
    return std::any_of(offered.begin(), offered.end(),
                       [&](const MailClientStatus& other) { return other.Where == client.Where; });
}

} // namespace

std::string MailClientOfferText(const std::vector<std::string>& names) {
    return "Nimbrel found " + JoinedNames(names) + ". Use the weather signature in " +
           (names.size() == 1 ? "it" : "them") + " now? You can undo this on the Email Tools page.";
}

std::vector<MailClientStatus> ClientsToOffer(Store& store, const SystemState& system) {
    if (store.ValueExists(kSettingsKey, kMailClientsOfferedValue) || HoldsOutlookExpressIdentity(store))
        return {};
    std::vector<MailClientStatus> offered;
    for (MailClientStatus& status : AllClientStatuses(system)) {
        // One client already set up ends the whole offer, even when others were collected before
        // it.
        if (status.SetUp)
            return {};
        // Installed clients without a configuration are left out, and the first client listed for
        // a file keeps its place.
        if (status.Configured && !SharesConfiguration(offered, status))
            offered.push_back(std::move(status));
    }
    return offered;
}

bool OfferMailClientSetUp(AppContext& ctx) {
    const std::vector<MailClientStatus> clients =
        ClientsToOffer(ctx.Platform.SettingsStore, ctx.Platform.System);
    // Returns before the value is stored, so a call that finds no client does not use up the
    // question.
    if (clients.empty())
        return false;
    std::vector<std::string> names;
    for (const MailClientStatus& client : clients)
        names.push_back(client.Name);
    // Remembered before the answer: a set-up that fails must not bring the
    // question back at the next start.
    ctx.Platform.SettingsStore.CreateKey(kSettingsKey);
    ctx.Platform.SettingsStore.WriteDWord(kSettingsKey, kMailClientsOfferedValue, 1);
    const MsgAnswer answer = ctx.Platform.UserInterface.MessageBox("Confirm", MailClientOfferText(names),
                                                                   MsgIcon::Question, MsgButtons::YesNo);
    // True means that the question was asked, not that it was accepted; a No is final too, as the
    // value is already stored.
    if (answer != MsgAnswer::Yes)
        return true;
    const MailImportForm form{ctx.AppSettings.SigFolder, ctx.AppSettings.Html};
    SetupPorts ports{ctx, std::nullopt};
    // Each client's result is shown before the next set-up starts, and an outcome that reports
    // failure does not end the loop.
    for (const MailClientStatus& client : clients)
        ShowSetupResult(ctx.Platform.UserInterface, SetUpClient(*client.Client, ports, form, false));
    return true;
}

} // namespace nimbrel
