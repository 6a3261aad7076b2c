#pragma once

#include <string>
#include <vector>

#include "core/AppContext.h"

namespace nimbrel {

// From MailClients.h, which the tray's main window cannot include beside
// the signature generator's header.
struct MailClientStatus;

// Remembers in the settings key that the offer below was made.
inline constexpr const char* kMailClientsOfferedValue = "MailClientsOffered";

// The question naming the clients: "Nimbrel found Thunderbird and mutt. ..."
std::string MailClientOfferText(const std::vector<std::string>& names);

// The clients whose configuration names an account (as nimbrel-cli clients
// says), one for each configuration file, when none of them (nor an Outlook
// Express identity) is set up yet and the offer was not made before;
// otherwise none.
std::vector<MailClientStatus> ClientsToOffer(Store& store, const SystemState& system);

// At the end of the first run: asks once whether to set up the clients found
// with a configuration, and on Yes runs each one's set-up with the saved
// signature folder and Html choice, every outcome shown as the Email Tools
// page shows it. Answers whether the question was asked.
bool OfferMailClientSetUp(AppContext& ctx);

} // namespace nimbrel
