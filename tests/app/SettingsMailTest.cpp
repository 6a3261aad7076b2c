/*
 * Drives the settings dialog's signature and mail program controls through Qt and checks what
 * choosing, importing and undoing do to mail client files, the settings store and the message
 * boxes. The tests that exercise the dialog each build their own SettingsRig, prepare files or
 * store keys in it, and then open the dialog, so nothing carries over between them. Preparation
 * comes before opening, because the dialog's list, buttons and preselected entry reflect what is
 * found by then. Results are read back from the files on disk, from the store and from the boxes,
 * delays and closed windows that the rig records.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <filesystem>

#include "app/SettingsPageEmail.h"
#include "core/Settings.h"
#include "mailclients/ThunderbirdImport.h"
#include "tests/app/SettingsRig.h"

namespace nimbrel::test {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr const char* kIdentity = "{A1B2C3D4-0000-0000-0000-000000000001}";
// Built from the same kIdentity that MakeOutlookExpressIdentity stores as the default user, so the
// import and the checks meet at one key. The signature entry itself sits one level below, in
// "\\00000000".
const std::string kSignaturesKey =
    std::string("Identities\\") + kIdentity + "\\Software\\Microsoft\\Outlook Express\\5.0\\signatures";
// Ends in a slash because the expected paths are made by appending a file name directly, giving
// for example "/home/ann/unsaved sigs/SIG_nb_default.htm". These tests never create the folder; it
// serves only as text in a field.
const std::string kUnsavedFolder = "/home/ann/unsaved sigs/";

// A Thunderbird profile as Thunderbird leaves it, in the test's home folder.
fs::path MakeThunderbirdProfile(const SettingsRig& rig) {
    const fs::path folder = rig.h.env.Root() / "home" / ".thunderbird";
    fs::create_directories(folder / "abcd.default-release");
    // copy_file without options throws if the target exists, so this helper can run only once per
    // rig.
    fs::copy_file(DataFile("tb_profiles.ini"), folder / "profiles.ini");
    const fs::path prefs = folder / "abcd.default-release" / "prefs.js";
    fs::copy_file(DataFile("tb_prefs_neither.js"), prefs);
    return prefs;
}

// Writes only the default user ID. The signatures key is left absent, so its later presence or
// absence shows whether an import ran.
void MakeOutlookExpressIdentity(SettingsRig& rig) {
    rig.h.store.CreateKey("Identities");
    rig.h.store.WriteString("Identities", "Default User ID", kIdentity);
}

// Starts from the current settings and changes one field, so the others are saved as they were. A
// saved number also counts as the user's choice and switches off the preselection of a client that
// was found.
void SaveMailProgram(SettingsRig& rig, int position) {
    SettingsForm form = FormFromSettings(rig.h.ctx);
    form.MailProgram = position;
    rig.Save(form);
}

// The signature page's fields as the user left them, unsaved.
void EditSignatureFields(SettingsDialog& dialog, bool html) {
    Control<QLineEdit>(dialog, "SigFolderEdit")->setText(QString::fromStdString(kUnsavedFolder));
    Control<QCheckBox>(dialog, "HtmlCheckbox")->setChecked(html);
}

// Chooses the entry whose stored number is `program`, as a click would.
void ChooseMailProgram(SettingsDialog& dialog, int program) {
    auto* box = Control<QComboBox>(dialog, "MailProgBox");
    // Looks the row up by stored number because rows shift: Thunderbird, number 1, is row 0
    // without the Outlook Express entry and row 1 with it.
    const int row = box->findData(program);
    // On failure the macro normally returns from this helper only, so the calling test carries on
    // with the entry unchanged.
    QVERIFY2(row >= 0, "no such entry");
    // Setting the row that is already current emits no change signal, so callers must start from a
    // different program.
    box->setCurrentIndex(row);
}

QStringList MailProgramEntries(const SettingsDialog& dialog) {
    const auto* box = Control<QComboBox>(dialog, "MailProgBox");
    QStringList entries;
    for (int row = 0; row < box->count(); ++row)
        entries << box->itemText(row);
    return entries;
}

// Runs `act` with only the programs named on PATH.
template <typename Act>
void WithInstalled(SettingsRig& rig, const std::vector<std::string>& programs, Act act) {
    // The list is emptied again after the call, not put back to an earlier value. Anything that
    // depends on PATH, including opening the dialog, must therefore happen inside `act`, which
    // hands results out through captured variables.
    rig.h.system.onPath = {programs.begin(), programs.end()};
    act();
    rig.h.system.onPath.clear();
}

// Picks the entry below (+1) or above (-1) the current one with the keyboard.
void PickMailProgram(SettingsDialog& dialog, int step) {
    // Only the sign of `step` counts, and the move is one row. Which program that reaches depends
    // on the entries listed, so callers fix the starting row with SaveMailProgram first.
    QTest::keyClick(Control<QComboBox>(dialog, "MailProgBox"), step > 0 ? Qt::Key_Down : Qt::Key_Up);
}

} // namespace

// Qt Test runs each private slot as a test of its own, except one ending in _data, which supplies
// the rows for the slot of the same name. The class has no fields; tests share only the helpers
// and constants above.
class SettingsMailTest : public QObject {
    Q_OBJECT

  private slots:
    void importOfAFolderTypedWithoutItsSlashPointsIntoIt() {
        SettingsRig rig;
        SaveMailProgram(rig, 2);
        const fs::path prefs = MakeThunderbirdProfile(rig);
        const fs::path folder = rig.h.env.Root() / "typed sigs";
        fs::create_directories(folder);
        const auto dialog = rig.Open();
        Control<QLineEdit>(*dialog, "SigFolderEdit")->setText(QString::fromStdString(folder.string()));
        PickMailProgram(*dialog, -1);
        // The folder was typed without a slash, yet the expected line has one before the file
        // name. The checkbox is left alone, so `true` here is the HTML state the dialog opens
        // with. Including "\r\n" in the search also pins the line ending.
        QVERIFY(ReadFile(prefs).find(SigFileLine({folder.string() + "/", true}, "id1") + "\r\n") !=
                std::string::npos);
    }

    void choosingThunderbirdImportsTheUnsavedFields() {
        SettingsRig rig;
        SaveMailProgram(rig, 2);
        const fs::path prefs = MakeThunderbirdProfile(rig);
        const auto dialog = rig.Open();
        EditSignatureFields(*dialog, false);
        // Without an Outlook Express identity Thunderbird is row 0 and Other row 1, so one step up
        // from the saved 2 picks Thunderbird.
        PickMailProgram(*dialog, -1);

        QCOMPARE(Captions(rig.h.ui.boxes), (std::vector<std::string>{"Confirm", "Information"}));
        // The caption check above returns from the test if it fails, so index 1 exists here.
        QCOMPARE(rig.h.ui.boxes[1].text, std::string("Signature imported to Thunderbird.."));
        const std::string written = ReadFile(prefs);
        QVERIFY(written.find(SigFileLine({kUnsavedFolder, false}, "id1") + "\r\n") != std::string::npos);
        QVERIFY(written.find("user_pref(\"mail.identity.id1.attach_signature\", true);") !=
                std::string::npos);
        QVERIFY(dialog->MailClientConfigured());
        // The store still holds the 2 saved at the start, while the form below already reports 1.
        QCOMPARE(rig.h.store.ReadDWord(kSettingsKey, "MailProgram"), 2); // only OK or Apply save it
        QCOMPARE(dialog->Form().MailProgram, 1);
    }

    void cancellingTheThunderbirdQuestionChangesNothing() {
        SettingsRig rig;
        const fs::path prefs = MakeThunderbirdProfile(rig);
        const std::string before = ReadFile(prefs);
        const auto dialog = rig.Open();
        // The answer has to be queued before the click, since the question is asked and answered
        // while the click is handled.
        rig.h.ui.SetNextAnswer(MsgAnswer::Cancel);
        QTest::mouseClick(Control<QPushButton>(*dialog, "HIGButton3"), Qt::LeftButton);
        QCOMPARE(Captions(rig.h.ui.boxes), std::vector<std::string>{"Confirm"});
        QCOMPARE(ReadFile(prefs), before);
        QVERIFY(!dialog->MailClientConfigured());
    }

    void choosingOutlookExpressImportsIntoItsIdentity() {
        SettingsRig rig;
        SaveMailProgram(rig, 1);
        MakeOutlookExpressIdentity(rig);
        // Two windows, of which only number 7 belongs to Outlook Express. The check on closed
        // windows shows that the terminal, number 8, is left alone.
        rig.host.windows.windows = {{7, "Inbox - Outlook Express", "Outlook Express Browser Class"},
                                    {8, "Terminal", "xterm"}};
        const auto dialog = rig.Open();
        EditSignatureFields(*dialog, true);
        // With the identity present Outlook Express is row 0 and the saved Thunderbird row 1, so
        // one step up selects Outlook Express.
        PickMailProgram(*dialog, -1);

        // The HTML box was ticked, hence the .htm name. The folder comes from the unsaved field.
        QCOMPARE(rig.h.store.ReadString(kSignaturesKey + "\\00000000", "file"),
                 kUnsavedFolder + "SIG_nb_default.htm");
        QCOMPARE(rig.host.windows.closed, std::vector<std::uint64_t>{7});
        QCOMPARE(rig.host.delays, std::vector{1000ms});
        // There is no "Confirm" here, unlike the Thunderbird import, which asks before it writes.
        QCOMPARE(Captions(rig.h.ui.boxes), std::vector<std::string>{"Information"});
        QVERIFY(dialog->MailClientConfigured());
    }

    void otherAndOpeningRunNoImport() {
        SettingsRig rig;
        SaveMailProgram(rig, 1);
        const fs::path prefs = MakeThunderbirdProfile(rig);
        const std::string before = ReadFile(prefs);
        // Both clients are made importable, so an import started by mistake would show up in
        // prefs.js or in the signatures key.
        MakeOutlookExpressIdentity(rig);
        const auto dialog = rig.Open(); // the saved Thunderbird is shown, not imported
        QCOMPARE(Control<QComboBox>(*dialog, "MailProgBox")->currentIndex(), 1);
        PickMailProgram(*dialog, 1);
        QCOMPARE(Control<QComboBox>(*dialog, "MailProgBox")->currentText(), QString("Other"));
        QVERIFY(rig.h.ui.boxes.empty());
        QVERIFY(rig.host.delays.empty());
        QCOMPARE(ReadFile(prefs), before);
        QVERIFY(!rig.h.store.KeyExists(kSignaturesKey));
        QVERIFY(!dialog->MailClientConfigured());
    }

    // Nothing on Linux makes an Outlook Express identity: on a fresh store
    // neither its entry nor its CLICK HERE row is offered; with one, both.
    void outlookExpressRowOnlyWithItsIdentity() {
        SettingsRig rig;
        auto dialog = rig.Open();
        QVERIFY(!MailProgramEntries(*dialog).contains("Outlook Express"));
        // isHidden reads the button's own hidden flag, so the result doesn't hinge on the dialog
        // being on screen, as isVisible would.
        QVERIFY(Control<QPushButton>(*dialog, "HIGButton2")->isHidden());
        QVERIFY(!Control<QPushButton>(*dialog, "HIGButton3")->isHidden());
        // A click that still reaches the button says why nothing happens.
        QTest::mouseClick(Control<QPushButton>(*dialog, "HIGButton2"), Qt::LeftButton);
        QCOMPARE(Captions(rig.h.ui.boxes), std::vector<std::string>{"Information"});
        QCOMPARE(rig.h.ui.boxes[0].text, std::string(kNoOutlookExpressIdentity));
        // The refused click must not create the key, or the next opening could take it for a real
        // identity.
        QVERIFY(!rig.h.store.KeyExists("Identities"));
        QVERIFY(!dialog->MailClientConfigured());

        MakeOutlookExpressIdentity(rig);
        dialog = rig.Open();
        QVERIFY(!Control<QPushButton>(*dialog, "HIGButton2")->isHidden());
    }

    // The list maps its entries to the stored numbers, with or without the
    // Outlook Express entry.
    void outlookExpressIsListedOnlyWithItsIdentity() {
        SettingsRig rig;
        SaveMailProgram(rig, 3);
        auto dialog = rig.Open();
        QCOMPARE(MailProgramEntries(*dialog).first(), QString("Mozilla Thunderbird"));
        QCOMPARE(Control<QComboBox>(*dialog, "MailProgBox")->currentText(), QString("Evolution"));
        // Evolution moves down one row when Outlook Express joins the list, but the form must
        // report 3 both times. Returning the row number instead would fail one of the two checks.
        QCOMPARE(dialog->Form().MailProgram, 3);
        MakeOutlookExpressIdentity(rig);
        dialog = rig.Open();
        QCOMPARE(MailProgramEntries(*dialog).first(), QString("Outlook Express"));
        QCOMPARE(Control<QComboBox>(*dialog, "MailProgBox")->currentText(), QString("Evolution"));
        QCOMPARE(dialog->Form().MailProgram, 3);
    }

    // A first run whose mail client was imported closes at the first OK.
    void firstRunImportLetsTheFirstOkClose() {
        SettingsRig rig;
        QVERIFY(rig.h.ctx.FirstRun);
        const fs::path prefs = MakeThunderbirdProfile(rig);
        // The import button is clicked before OK, in the same dialog, because the import is what
        // lets this first OK close it.
        rig.Show([](SettingsDialog& dialog) {
            QTest::mouseClick(Control<QPushButton>(dialog, "HIGButton3"), Qt::LeftButton);
            QTest::mouseClick(Control<QPushButton>(dialog, "acBitBtn1"), Qt::LeftButton);
        });
        QVERIFY(!rig.leftOpen);
        QCOMPARE(Captions(rig.h.ui.boxes), (std::vector<std::string>{"Confirm", "Information"}));
        QCOMPARE(rig.h.ui.boxes[0].text,
                 std::string("ThunderBird should be shutdown before \n\rproceeding!"));
        QVERIFY(!rig.h.ctx.FirstRun);
    }
    void choosingALinuxClientSetsItUpAndUndoRestoresIt() {
        SettingsRig rig;
        SaveMailProgram(rig, 2);
        const fs::path conf = rig.h.env.ConfigHome() / "aerc" / "accounts.conf";
        fs::create_directories(conf.parent_path());
        // Two accounts, so the "all identities" box has a visible effect: the signature line must
        // appear in both sections.
        WriteFile(conf, "[Work]\nsource = imaps://x\n\n[Home]\nsource = maildir://y\n");
        const auto dialog = rig.Open();
        EditSignatureFields(*dialog, true);
        QVERIFY(!Control<QPushButton>(*dialog, "UndoSetupBtn")->isEnabled());
        // Must be ticked before the program is chosen, as the choice itself runs the set-up.
        Control<QCheckBox>(*dialog, "AllIdentitiesChk")->setChecked(true);
        ChooseMailProgram(*dialog, 8); // aerc

        QCOMPARE(Captions(rig.h.ui.boxes), (std::vector<std::string>{"Information"}));
        // aerc gets the .txt signature even though the HTML box is ticked.
        const std::string line = "signature-file = " + kUnsavedFolder + "SIG_nb_default.txt\n";
        QCOMPARE(ReadFile(conf),
                 "[Work]\nsource = imaps://x\n" + line + "\n[Home]\nsource = maildir://y\n" + line);
        QVERIFY(dialog->MailClientConfigured());
        auto* state = Control<QLabel>(*dialog, "SetUpStateLbl");
        QCOMPARE(state->text(),
                 QString("Set up: aerc signs with the Nimbrel signature (%1).").arg(conf.c_str()));

        // Undo asks first and names what it takes out; No keeps the set-up.
        const std::string setUp = ReadFile(conf);
        // Drops the set-up's box, so the caption lists below count only what the undo clicks
        // raise.
        rig.h.ui.boxes.clear();
        rig.h.ui.SetNextAnswer(MsgAnswer::No);
        QTest::mouseClick(Control<QPushButton>(*dialog, "UndoSetupBtn"), Qt::LeftButton);
        QCOMPARE(Captions(rig.h.ui.boxes), std::vector<std::string>{"Confirm"});
        QCOMPARE(rig.h.ui.boxes[0].buttons, MsgButtons::YesNo);
        // rfind with position 0 matches only at the start, so this is a prefix test.
        QVERIFY(rig.h.ui.boxes[0].text.rfind("Undo the set-up of aerc?", 0) == 0);
        QVERIFY(rig.h.ui.boxes[0].text.find("- Nimbrel's settings in " + conf.string()) != std::string::npos);
        QCOMPARE(ReadFile(conf), setUp);

        // The queued No served one question only. This second click gets the rig's usual answer
        // and goes ahead, which adds a "Confirm" and an "Information" to the first "Confirm".
        QTest::mouseClick(Control<QPushButton>(*dialog, "UndoSetupBtn"), Qt::LeftButton);
        QCOMPARE(Captions(rig.h.ui.boxes), (std::vector<std::string>{"Confirm", "Confirm", "Information"}));
        // The same text as written at the start of the test, so the undo must leave no stray blank
        // line or signature line behind.
        QCOMPARE(ReadFile(conf), std::string("[Work]\nsource = imaps://x\n\n[Home]\nsource = maildir://y\n"));
        QCOMPARE(rig.h.ui.boxes.back().text, "Restored " + conf.string() + " as it was before.");
        QCOMPARE(state->text(), QString("Not set up: aerc does not use the Nimbrel signature."));

        // With nothing left to undo there is nothing to ask.
        QTest::mouseClick(Control<QPushButton>(*dialog, "UndoSetupBtn"), Qt::LeftButton);
        QCOMPARE(Captions(rig.h.ui.boxes),
                 (std::vector<std::string>{"Confirm", "Confirm", "Information", "Error"}));
    }

    void preselectsTheFirstClientFoundUntilTheUserChooses() {
        SettingsRig rig;
        const fs::path rc = rig.h.env.Root() / "home" / ".claws-mail" / "accountrc";
        fs::create_directories(rc.parent_path());
        WriteFile(rc, "[Account: 1]\n");
        const int shown = rig.Open()->Form().MailProgram;
        QCOMPARE(shown, 5); // Claws Mail
        QVERIFY(rig.h.ui.boxes.empty());
        // The Claws Mail file is still there, but a saved choice wins over it, even when that
        // choice is Other.
        SaveMailProgram(rig, 2);
        const auto dialog = rig.Open();
        QCOMPARE(dialog->Form().MailProgram, 2);
        QCOMPARE(Control<QComboBox>(*dialog, "MailProgBox")->currentText(), QString("Other"));
    }

    // Until the user chooses: the first client with a configuration, in the
    // order nimbrel-cli clients lists them, beats one merely installed; then
    // the first installed; then Other.
    void preselectsAConfiguredClientBeforeAnInstalledOne_data() {
        // The column names must match those fetched in the test slot, letter for letter.
        QTest::addColumn<bool>("thunderbirdProfile");
        QTest::addColumn<bool>("aercAccount");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Thunderbird profile, Evolution installed") << true << false << "Mozilla Thunderbird";
        QTest::newRow("aerc account, Evolution installed") << false << true << "aerc";
        // evolution and mutt are on PATH in all three rows. With no configuration to beat them,
        // the earlier in the order, Evolution, is shown.
        QTest::newRow("only installed") << false << false << "Evolution";
    }
    void preselectsAConfiguredClientBeforeAnInstalledOne() {
        QFETCH(bool, thunderbirdProfile);
        QFETCH(bool, aercAccount);
        QFETCH(QString, shown);
        SettingsRig rig;
        if (thunderbirdProfile)
            MakeThunderbirdProfile(rig);
        if (aercAccount) {
            const fs::path conf = rig.h.env.ConfigHome() / "aerc" / "accounts.conf";
            fs::create_directories(conf.parent_path());
            WriteFile(conf, "[Work]\nsource = imaps://x\n");
        }
        // Declared outside the lambda because the dialog is opened, and its text read, while PATH
        // is still set.
        QString current;
        WithInstalled(rig, {"evolution", "mutt"},
                      [&] { current = Control<QComboBox>(*rig.Open(), "MailProgBox")->currentText(); });
        QCOMPARE(current, shown);
        QVERIFY(rig.h.ui.boxes.empty());
    }

    void noClientFoundPreselectsOther() {
        SettingsRig rig;
        // Starts at -1, which no entry uses here, so a 2 can only have come from the form.
        int program = -1;
        WithInstalled(rig, {}, [&] { program = rig.Open()->Form().MailProgram; });
        QCOMPARE(program, 2);
    }
};

} // namespace nimbrel::test

// Supplies main with the application object that widgets need. The .moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(nimbrel::test::SettingsMailTest)
#include "SettingsMailTest.moc"
