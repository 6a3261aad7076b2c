/*
 * Runs the Outlook Express signature import against a fake registry store, fake windows and a fake
 * message UI, then checks what each of them recorded. Most tests share a fixture that seeds a
 * default identity, sends a form through the set-up and its result display, and reads back the
 * signature slot the import wrote. Others cover input that must stop the import early, the
 * matching of windows to close, and the choice of mail program by number.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "mailclients/MailProgram.h"
#include "mailclients/OutlookExpressImport.h"
#include "tests/TestSupport.h"

namespace nimbrel {
namespace {
using test::CoreHarness;
using test::FakeWindows;
using namespace std::chrono_literals;

constexpr const char* kIdentity = "{A1B2C3D4-0000-0000-0000-000000000001}";
// Must stay above kSignaturesKey, which is built from it during start-up in order of definition.
const std::string kVersionKey =
    std::string("Identities\\") + kIdentity + "\\Software\\Microsoft\\Outlook Express\\5.0";
const std::string kSignaturesKey = kVersionKey + "\\signatures";

class OutlookExpressImportTest : public ::testing::Test {
  protected:
    // Only the default identity is seeded. The keys below it don't exist yet, so the import has to
    // create them.
    OutlookExpressImportTest() {
        h.store.CreateKey("Identities");
        h.store.WriteString("Identities", "Default User ID", kIdentity);
    }

    // As the Email Tools page runs it: the set-up, then its result shown.
    MailImportOutcome Import(const MailImportForm& form = {"/home/ann/sigs/", true}) {
        return ShowSetupResult(h.ui, SetUpClient(*FindMailClient("outlook-express"), setup, form, false));
    }
    // Here 0 runs the Outlook Express import, 1 leads to one that asks first, and 2 has no import.
    MailImportOutcome Choose(std::int32_t number) {
        return ShowSetupResult(h.ui, MailProgBoxChange(setup, number, {"/s/", true}));
    }
    std::string Slot(const std::string& slot, const char* name) {
        return h.store.ReadString(kSignaturesKey + "\\" + slot, name);
    }

    CoreHarness h;
    FakeWindows windows;
    std::vector<std::chrono::milliseconds> waits;
    // Records the requested pause instead of sleeping, so tests can check its length without being
    // delayed. It uses windows, and setup below uses h and ports, so the order of these members
    // matters.
    OutlookExpressPorts ports{windows, [this](std::chrono::milliseconds ms) { waits.push_back(ms); }};
    SetupPorts setup{h.ctx, ports};
};

TEST_F(OutlookExpressImportTest, IdentityWithoutDefaultSignatureGetsSlotZero) {
    EXPECT_EQ(Import(), MailImportOutcome::Imported);
    EXPECT_EQ(h.store.ReadString(kSignaturesKey, "Default Signature"), "00000000");
    EXPECT_EQ(Slot("00000000", "name"), "Nimbrel v1.00");
    EXPECT_EQ(Slot("00000000", "file"), "/home/ann/sigs/SIG_nb_default.htm");
    EXPECT_EQ(h.store.ReadDWord(kSignaturesKey + "\\00000000", "type"), 2);
    EXPECT_EQ(h.store.ReadDWord(kVersionKey, "Signature Flags"), 3);
    EXPECT_EQ(waits, std::vector{1000ms}); // waits although no window was open
    ASSERT_EQ(h.ui.boxes.size(), 1u);
    EXPECT_EQ(h.ui.boxes[0].caption, "Information");
    EXPECT_EQ(h.ui.boxes[0].text, "Signature imported to Outlook Express..");
}

// The slot is picked by the stored "Default Signature", here 00000002. Its name, file and type are
// replaced, while its unrelated "text" value and slot 00000001 survive.
TEST_F(OutlookExpressImportTest, ExistingSlotIsOverwrittenAndEverythingElseKept) {
    h.store.WriteString(kSignaturesKey, "Default Signature", "00000002");
    h.store.WriteString(kSignaturesKey + "\\00000002", "name", "My signature");
    h.store.WriteString(kSignaturesKey + "\\00000002", "text", "kept");
    h.store.WriteDWord(kSignaturesKey + "\\00000002", "type", 1);
    h.store.WriteString(kSignaturesKey + "\\00000001", "name", "Other slot");

    EXPECT_EQ(Import({"/home/ann/sigs/", false}), MailImportOutcome::Imported);
    EXPECT_EQ(h.store.ReadString(kSignaturesKey, "Default Signature"), "00000002");
    EXPECT_EQ(Slot("00000002", "name"), "Nimbrel v1.00");
    EXPECT_EQ(Slot("00000002", "file"), "/home/ann/sigs/SIG_nb_default.txt");
    EXPECT_EQ(h.store.ReadDWord(kSignaturesKey + "\\00000002", "type"), 2);
    EXPECT_EQ(Slot("00000002", "text"), "kept");
    EXPECT_EQ(Slot("00000001", "name"), "Other slot");
    EXPECT_FALSE(h.store.KeyExists(kSignaturesKey + "\\00000000"));
}

// Folder and file name are joined with no separator added, so a folder typed without its trailing
// one gives C:\sigsSIG_nb_default.htm.
TEST_F(OutlookExpressImportTest, FolderTextIsUsedExactlyAsTyped) {
    Import({R"(C:\sigs)", true});
    EXPECT_EQ(Slot("00000000", "file"), R"(C:\sigsSIG_nb_default.htm)");
}

TEST_F(OutlookExpressImportTest, NoDefaultIdentityWritesNothingAndSaysNothing) {
    h.store.WriteString("Identities", "Default User ID", "");
    EXPECT_EQ(Import(), MailImportOutcome::NotFound);
    EXPECT_TRUE(h.store.SubKeyNames("Identities").empty());

    h.store.DeleteValue("Identities", "Default User ID");
    EXPECT_EQ(Import(), MailImportOutcome::NotFound);

    CoreHarness fresh; // no Identities key at all: it is never created
    // Called directly rather than through Import(), because the fixture's own store already has
    // the Identities key and the message text is needed below.
    const SetupResult none = ImportToOutlookExpress(fresh.ctx, {"/s/", true}, &ports);
    EXPECT_EQ(ShowSetupResult(fresh.ui, none), MailImportOutcome::NotFound);
    EXPECT_NE(none.Message.find("no default Outlook Express identity"), std::string::npos); // for nimbrel-cli
    EXPECT_FALSE(fresh.store.KeyExists("Identities"));
    EXPECT_TRUE(h.ui.boxes.empty());
    EXPECT_TRUE(fresh.ui.boxes.empty());
}

// A number where the slot name should be a string ends in the error report, not a message box.
TEST_F(OutlookExpressImportTest, ValueOfAnotherKindGoesToErrorReport) {
    h.store.WriteDWord(kSignaturesKey, "Default Signature", 7);
    EXPECT_EQ(Import(), MailImportOutcome::Failed);
    EXPECT_EQ(h.ui.errors.size(), 1u);
    EXPECT_TRUE(h.ui.boxes.empty());
    // The slot name is read before the flags are written, so this failure leaves them unset.
    EXPECT_FALSE(h.store.ValueExists(kVersionKey, "Signature Flags"));
}

// The whole title or the whole class must equal the browser class name, ignoring case. Windows 1
// and 5 match by class and 3 by title; 4 is left open because "Outlook Express" alone is only part
// of that name.
TEST(OutlookExpressWindows, TitleOrClassNameInAnyCaseIsAskedToClose) {
    FakeWindows windows;
    windows.windows = {
        {1, "Inbox - Outlook Express", "Outlook Express Browser Class"},
        {2, "Editor", "XTerm"},
        {3, "OUTLOOK express BROWSER class", "other"},
        {4, "Outlook Express", "msimn.exe"},
        {5, "", "outlook express browser class"},
    };
    CloseOutlookExpressWindows(windows);
    EXPECT_EQ(windows.closed, (std::vector<std::uint64_t>{1, 3, 5}));
}

TEST_F(OutlookExpressImportTest, MailProgramChoiceRunsTheMatchingImport) {
    // Comes first because waits must still be empty here; the import run by choice 0 adds to it.
    EXPECT_EQ(Choose(2), MailImportOutcome::NoImport);
    EXPECT_TRUE(h.ui.boxes.empty());
    EXPECT_TRUE(waits.empty());

    EXPECT_EQ(Choose(0), MailImportOutcome::Imported);
    EXPECT_EQ(Slot("00000000", "file"), "/s/SIG_nb_default.htm");

    // Drops the box left by the import above, so the count below covers only the question and
    // shows that cancelling adds no second box.
    h.ui.boxes.clear();
    h.ui.SetNextAnswer(MsgAnswer::Cancel);
    EXPECT_EQ(Choose(1), MailImportOutcome::Cancelled);
    ASSERT_EQ(h.ui.boxes.size(), 1u);
    EXPECT_EQ(h.ui.boxes[0].caption, "Confirm");
}

} // namespace
} // namespace nimbrel
