#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "core/Data.h"
#include "mailclients/MailClientOffer.h"
#include "mailclients/MailClients.h"
#include "mailclients/MailProgram.h"
#include "tests/TestSupport.h"

namespace nimbrel {
namespace {
namespace fs = std::filesystem;
using test::CoreHarness;
using test::ReadFile;
using test::WriteFile;

// The table is the one list of clients: a row that contradicts another, or
// lacks what the page and nimbrel-cli call, fails here, not in front of a user.
TEST(MailClientTable, RowsAreCompleteAndDistinct) {
    std::set<std::int32_t> numbers{kOtherMailProgram};
    std::set<std::string> ids;
    for (const MailClient& client : MailClients()) {
        SCOPED_TRACE(client.Id);
        EXPECT_TRUE(numbers.insert(client.Number).second) << "number used twice: " << client.Number;
        EXPECT_TRUE(ids.insert(client.Id).second);
        EXPECT_FALSE(client.Name.empty());
        EXPECT_FALSE(client.ListName.empty());
        EXPECT_TRUE(client.SetUp);
        EXPECT_EQ(FindMailClient(client.Id), &client);
        EXPECT_EQ(MailClientNumbered(client.Number), &client);
        if (client.Status) { // found by its programs, and refused while they run
            EXPECT_FALSE(client.Programs.empty());
        }
        if (client.Files.Candidates) {
            EXPECT_TRUE(client.Files.Apply);
        }
    }
    EXPECT_EQ(MailClientNumbered(kOtherMailProgram), nullptr);
}

// Numbers stored by earlier versions keep their meaning.
TEST(MailClientTable, StoredNumbersKeepTheirMeaning) {
    const std::pair<std::int32_t, const char*> stored[] = {
        {0, "Outlook Express"},
        {1, "Mozilla Thunderbird"},
        {2, "Other"},
        {3, "Evolution"},
        {4, "KMail"},
        {5, "Claws Mail"},
        {6, "mutt"},
        {7, "NeoMutt"},
        {8, "aerc"},
        {9, "Geary"},
    };
    CoreHarness h;
    h.store.CreateKey("Identities");
    h.store.WriteString("Identities", "Default User ID", "{A1}");
    const std::vector<MailProgramEntry> entries = MailProgBoxEntries(h.store);
    ASSERT_EQ(entries.size(), std::size(stored));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].Number, stored[i].first);
        EXPECT_EQ(entries[i].Name, stored[i].second);
    }
    CoreHarness fresh; // no Outlook Express identity: no entry for it
    EXPECT_EQ(MailProgBoxEntries(fresh.store).front().Number, 1);
}

// GNOME's data server writes this for every user of the desktop.
constexpr const char* kSystemProxy = "[Data Source]\nDisplayName=Default Proxy Settings\nEnabled=true\n"
                                     "Parent=\n\n[Proxy]\nMethod=default\n";

TEST(MailClientFound, GnomesSystemProxySourceAloneIsNoEvolution) {
    CoreHarness h;
    const fs::path sources = h.env.ConfigHome() / "evolution" / "sources";
    WriteFile(sources / "system-proxy.source", kSystemProxy);
    const MailClient& evolution = *FindMailClient("evolution");

    MailClientStatus status = evolution.Status(evolution, h.system);
    EXPECT_FALSE(status.Found);
    EXPECT_FALSE(status.Configured);
    EXPECT_TRUE(ClientsToOffer(h.store, h.system).empty());
    EXPECT_FALSE(OfferMailClientSetUp(h.ctx));
    EXPECT_TRUE(h.ui.boxes.empty());
    EXPECT_EQ(FirstFoundMailProgram(h.system), kOtherMailProgram);

    h.system.onPath = {"evolution"}; // installed: found, but nothing to set up yet
    status = evolution.Status(evolution, h.system);
    EXPECT_TRUE(status.Found);
    EXPECT_FALSE(status.Configured);
    EXPECT_TRUE(ClientsToOffer(h.store, h.system).empty());

    h.system.onPath.clear(); // a mail identity: Evolution was used here
    WriteFile(sources / "1a2b.source",
              "[Data Source]\nDisplayName=ann@x\n\n[Mail Identity]\nAddress=ann@x\n");
    status = evolution.Status(evolution, h.system);
    EXPECT_TRUE(status.Found);
    EXPECT_TRUE(status.Configured);
    ASSERT_EQ(ClientsToOffer(h.store, h.system).size(), 1u);
    EXPECT_EQ(ClientsToOffer(h.store, h.system).front().Id, "evolution");
}

TEST(MailClientFound, InstalledByProgramFlatpakOrSnap) {
    CoreHarness h;
    const MailClient& thunderbird = *FindMailClient("thunderbird");
    EXPECT_FALSE(thunderbird.Status(thunderbird, h.system).Found);
    h.system.onPath = {"betterbird"};
    EXPECT_TRUE(ClientInstalled(thunderbird, h.system));
    h.system.onPath.clear();
    h.system.flatpaks = {"org.mozilla.Thunderbird"};
    EXPECT_TRUE(thunderbird.Status(thunderbird, h.system).Found);
    h.system.flatpaks.clear();
    h.system.snaps = {"thunderbird"};
    EXPECT_TRUE(thunderbird.Status(thunderbird, h.system).Found);
    EXPECT_FALSE(thunderbird.Status(thunderbird, h.system).Configured);
}

// Each client's own program running refuses its set-up and its undo, and
// leaves its configuration as it was; another client's does not matter.
TEST(MailClientRunning, EachClientsProgramsRefuseItsSetUp) {
    const std::pair<const char*, const char*> clients[] = {
        {"kmail", "config/emailidentities"},
        {"claws-mail", "home/.claws-mail/accountrc"},
        {"mutt", "home/.muttrc"},
        {"neomutt", "config/neomutt/neomuttrc"},
        {"aerc", "config/aerc/accounts.conf"},
        {"geary", "config/geary/account_01/geary.ini"},
        {"evolution", "config/evolution/sources/id.source"},
    };
    for (const auto& [id, file] : clients) {
        SCOPED_TRACE(id);
        CoreHarness h;
        const fs::path path = h.env.Root() / file;
        WriteFile(path, "[Account]\n");
        const MailClient& client = *FindMailClient(id);
        SetupPorts ports{h.ctx, std::nullopt};
        for (const std::string& program : client.Programs) {
            h.system.processes = {{100, program}};
            const SetupResult refused = SetUpClient(client, ports, {"/s/", true}, false);
            EXPECT_EQ(refused.Outcome, MailImportOutcome::ProfileInUse) << program;
            EXPECT_NE(refused.Message.find(client.Name + " is running."), std::string::npos)
                << refused.Message;
            EXPECT_EQ(ReadFile(path), "[Account]\n");
        }
        h.system.processes = {{100, "thunderbird"}, {101, "evolution-source-registry"}};
        if (client.Id != "evolution") { // its registry keeps its files: worked through, or refused
            EXPECT_NE(SetUpClient(client, ports, {"/s/", true}, false).Outcome,
                      MailImportOutcome::ProfileInUse);
        }
    }
}

// Evolution's data server runs outside the session bus that Nimbrel reaches:
// the set-up cannot go around it and says why.
TEST(MailClientRunning, EvolutionSourceRegistryOutsideTheBusRefuses) {
    CoreHarness h;
    const fs::path source = h.env.ConfigHome() / "evolution/sources/id.source";
    WriteFile(source, "[Data Source]\nDisplayName=Ann\n\n[Mail Identity]\nName=Ann\n");
    h.system.processes = {{100, "evolution-source-registry"}};
    SetupPorts ports{h.ctx, std::nullopt};
    const SetupResult refused = SetUpClient(*FindMailClient("evolution"), ports, {"/s/", true}, false);
    EXPECT_EQ(refused.Outcome, MailImportOutcome::ProfileInUse);
    EXPECT_NE(refused.Message.find("evolution --force-shutdown"), std::string::npos) << refused.Message;
    EXPECT_EQ(ReadFile(source), "[Data Source]\nDisplayName=Ann\n\n[Mail Identity]\nName=Ann\n");
}

} // namespace
} // namespace nimbrel
