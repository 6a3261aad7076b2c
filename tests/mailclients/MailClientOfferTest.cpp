/*
 * Tests the question that offers to put the weather signature into the mail clients found. The
 * first test calls MailClientOfferText alone. The fixture tests start from an aerc account file
 * and a .muttrc in the harness's environment, then compare what ClientsToOffer lists with what
 * OfferMailClientSetUp asks and changes. Both depend on the same store, so the order of calls
 * within a test matters: an answered question, a finished set-up or an Outlook Express identity
 * leaves the next list empty.
 */
#include <gtest/gtest.h>

#include <filesystem>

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

struct OfferTextCase {
    std::vector<std::string> names;
    const char* text;
};

TEST(MailClientOfferText, NamesEveryClientFoundInOneSentence) {
    // One name takes "it", several take "them". Names are joined by commas with a plain "and"
    // before the last, so three give "Thunderbird, Claws Mail and aerc".
    const OfferTextCase cases[] = {
        {{"Thunderbird", "mutt"},
         "Nimbrel found Thunderbird and mutt. Use the weather signature in them now? You can undo this on "
         "the "
         "Email Tools page."},
        {{"Evolution"},
         "Nimbrel found Evolution. Use the weather signature in it now? You can undo this on the Email Tools "
         "page."},
        {{"Thunderbird", "Claws Mail", "aerc"},
         "Nimbrel found Thunderbird, Claws Mail and aerc. Use the weather signature in them now? You can "
         "undo "
         "this on the Email Tools page."},
    };
    for (const OfferTextCase& c : cases)
        EXPECT_EQ(MailClientOfferText(c.names), c.text);
}

class MailClientOfferTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const fs::path conf = h.env.ConfigHome() / "aerc" / "accounts.conf";
        fs::create_directories(conf.parent_path());
        WriteFile(conf, kAerc);
        WriteFile(h.env.Root() / "home" / ".muttrc", "set realname=\"Ann\"\n");
        // The trailing slash matters to the paths expected below: "/srv/sigs/" followed by
        // SIG_nb_default.txt.
        h.ctx.AppSettings.SigFolder = "/srv/sigs/";
    }

    std::vector<std::string> OfferedIds() {
        std::vector<std::string> ids;
        for (const MailClientStatus& status : ClientsToOffer(h.store, h.system))
            ids.push_back(status.Id);
        return ids;
    }

    static constexpr const char* kAerc = "[Work]\nsource = imaps://x\n";
    CoreHarness h;
};

TEST_F(MailClientOfferTest, OffersTheConfiguredClientsInListOrderUntilAsked) {
    // mutt comes first although SetUp writes aerc's file first, so the order does not follow file
    // creation.
    EXPECT_EQ(OfferedIds(), (std::vector<std::string>{"mutt", "aerc"}));
    h.ui.SetNextAnswer(MsgAnswer::No);
    // True means that the question was shown, not that a client was set up: it is returned for No
    // as well.
    EXPECT_TRUE(OfferMailClientSetUp(h.ctx));
    ASSERT_EQ(h.ui.boxes.size(), 1u);
    EXPECT_EQ(h.ui.boxes[0].text, MailClientOfferText({"mutt", "aerc"}));
    EXPECT_EQ(h.ui.boxes[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(ReadFile(h.env.ConfigHome() / "aerc" / "accounts.conf"), kAerc);
    // No also counts as asked. The list is now empty, and the second call returns false without
    // adding a box.
    EXPECT_TRUE(OfferedIds().empty());
    EXPECT_FALSE(OfferMailClientSetUp(h.ctx));
    EXPECT_EQ(h.ui.boxes.size(), 1u);
}

TEST_F(MailClientOfferTest, YesSetsUpEachClientWithTheSavedFolder) {
    h.ui.SetNextAnswer(MsgAnswer::Yes);
    EXPECT_TRUE(OfferMailClientSetUp(h.ctx));
    EXPECT_NE(ReadFile(h.env.ConfigHome() / "aerc" / "accounts.conf")
                  .find("signature-file = /srv/sigs/SIG_nb_default.txt\n"),
              std::string::npos);
    EXPECT_NE(ReadFile(h.env.Root() / "home" / ".muttrc").find("/srv/sigs/SIG_nb_default.txt"),
              std::string::npos);
    EXPECT_TRUE(h.store.ValueExists(kSettingsKey, kMailClientsOfferedValue));
}

// A client already set up, or an Outlook Express identity carried over, means
// the user has found the Email Tools page: nothing is offered.
TEST_F(MailClientOfferTest, NothingIsOfferedOnceAClientIsSetUp) {
    SetupPorts ports{h.ctx, std::nullopt};
    ASSERT_EQ(SetUpClient(*FindMailClient("aerc"), ports, {"/srv/sigs/", true}, false).Outcome,
              MailImportOutcome::Imported);
    EXPECT_TRUE(OfferedIds().empty());
    EXPECT_FALSE(OfferMailClientSetUp(h.ctx));
    EXPECT_TRUE(h.ui.boxes.empty());
    // mutt is still not set up here, yet one finished client ends the offer. The value stays
    // unwritten because no question was shown.
    EXPECT_FALSE(h.store.ValueExists(kSettingsKey, kMailClientsOfferedValue));
}

TEST_F(MailClientOfferTest, NothingIsOfferedBesideAnOutlookExpressIdentity) {
    EXPECT_FALSE(HoldsOutlookExpressIdentity(h.store));
    h.store.CreateKey("Identities");
    h.store.WriteString("Identities", "Default User ID", "{A1}");
    EXPECT_TRUE(HoldsOutlookExpressIdentity(h.store));
    // Both clients' files are still in place, so the identity alone empties the list.
    EXPECT_TRUE(OfferedIds().empty());
}

} // namespace
} // namespace nimbrel
