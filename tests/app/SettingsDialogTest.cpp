/*
 * Drives the settings dialog the way a user would and checks what it shows, saves, asks and
 * requests. A test builds its own rig, may store settings in it, then either opens the dialog and
 * works on the controls directly or hands Show a callback that acts on the dialog and closes it.
 * Outcomes are read from the controls, the settings store, the loaded settings, and the message
 * boxes, errors, picker calls and host counters that the rig records. Settings must be stored or
 * loaded before the dialog opens, because the controls are filled from them at that point. Slots
 * ending in _data supply the rows that Qt Test feeds to the slot of the same name without that
 * ending.
 */
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "app/SettingsPageSignature.h"
#include "core/Settings.h"
#include "core/TemplateCatalogue.h"
#include "tests/app/SettingsRig.h"
#include "weather/ReportParser.h"

namespace nimbrel::test {
namespace fs = std::filesystem;

namespace {

// Compared whole with the text of the first-run box, so the space before the line break, the order
// \n\r and the two closing full stops count. The two literals join without a separator, which is
// why the first one ends in a space.
const std::string kFirstRunText =
    "Your mail client has not been configured, please \n\rselect your email client on "
    "the next screen to import settings..";

// A form that differs from the defaults in every field the dialog shows.
SettingsForm UnusualForm(const SettingsRig& rig) {
    // The values are picked so that a control wired to a neighbouring field, or one that keeps its
    // default, shows up in the comparison. A new form field needs an unusual value here and a line
    // in ExpectSameForm.
    SettingsForm f;
    f.UpdateIntervalText = "35";
    // Must lie within 1 to 999, the range the interval is forced into; a value outside it would
    // come back changed and fail the round trip.
    f.SigUpdateInterval = 17;
    f.ConnectType = 2;
    f.ProxyPortText = "3128";
    // Both indexes are 1 rather than 0, so a list that merely starts on its first row does not
    // pass by accident.
    f.GroupIndex = 1;
    f.StationIndex = 1;
    f.MailProgram = 2;
    f.AutoDownload = false;
    f.AutoUpdateSig = false;
    f.International = true;
    f.PersonalSigOn = true;
    f.SigOnStart = false;
    f.Cookies = false;
    f.StartMin = true;
    f.LaunchStartUp = false;
    f.AutoUpdate = false;
    f.CreatedBy = false;
    f.Html = false;
    f.CityState = "Manchester, England";
    // The '#', the space and the non-ASCII letter check that the password survives being stored
    // and read back. The source must stay UTF-8, as QString decodes such literals as UTF-8.
    f.ProxyPass = "pa#ss wörd";
    f.ProxyUser = "ann";
    f.ProxyServer = "10.0.0.8";
    f.StationID = "EGCC";
    // The closing slash belongs to the value: the signature file name is appended to the folder
    // without adding a separator.
    f.SigFolder = (rig.h.env.Root() / "my sigs").string() + "/";
    // Spaces at the end here and at the start of the next line, together with the markup and '&',
    // must come back unchanged, so trimming or escaping in the save path would fail the test.
    f.PersonSig1 = "Ann Example ";
    f.PersonSig2 = "  <b>bold</b> & co";
    f.PersonSig3 = "line three";
    f.CookieFile = (rig.h.env.Root() / "quotes.txt").string();
    f.PreText = "Right now in";
    // One byte is set to something other than zero below, so a font that is dropped or replaced by
    // a blank block does not compare equal.
    f.Font = FontBytes{};
    (*f.Font)[0] = std::byte{0x12};
    return f;
}

// QCOMPARE and QVERIFY return from the function they stand in, so this stops at the first
// differing field and still marks the running test as failed. The fields are listed by hand; one
// missing here would go unchecked.
void ExpectSameForm(const SettingsForm& a, const SettingsForm& b) {
    QCOMPARE(a.UpdateIntervalText, b.UpdateIntervalText);
    QCOMPARE(a.SigUpdateInterval, b.SigUpdateInterval);
    QCOMPARE(a.ConnectType, b.ConnectType);
    QCOMPARE(a.ProxyPortText, b.ProxyPortText);
    QCOMPARE(a.GroupIndex, b.GroupIndex);
    QCOMPARE(a.StationIndex, b.StationIndex);
    QCOMPARE(a.MailProgram, b.MailProgram);
    // Compared with == under QVERIFY, so a mismatch is reported without the two values.
    QVERIFY(a.Font == b.Font);
    QCOMPARE(a.AutoDownload, b.AutoDownload);
    QCOMPARE(a.AutoUpdateSig, b.AutoUpdateSig);
    QCOMPARE(a.International, b.International);
    QCOMPARE(a.PersonalSigOn, b.PersonalSigOn);
    QCOMPARE(a.SigOnStart, b.SigOnStart);
    QCOMPARE(a.Cookies, b.Cookies);
    QCOMPARE(a.StartMin, b.StartMin);
    QCOMPARE(a.LaunchStartUp, b.LaunchStartUp);
    QCOMPARE(a.AutoUpdate, b.AutoUpdate);
    QCOMPARE(a.CreatedBy, b.CreatedBy);
    QCOMPARE(a.Html, b.Html);
    QCOMPARE(a.CityState, b.CityState);
    QCOMPARE(a.ProxyPass, b.ProxyPass);
    QCOMPARE(a.ProxyUser, b.ProxyUser);
    QCOMPARE(a.ProxyServer, b.ProxyServer);
    QCOMPARE(a.StationID, b.StationID);
    QCOMPARE(a.SigFolder, b.SigFolder);
    QCOMPARE(a.PersonSig1, b.PersonSig1);
    QCOMPARE(a.PersonSig2, b.PersonSig2);
    QCOMPARE(a.PersonSig3, b.PersonSig3);
    QCOMPARE(a.CookieFile, b.CookieFile);
    QCOMPARE(a.PreText, b.PreText);
}

// Shows the dialog and moves the focus onto the Html box as the Tab key does.
void TabIntoHtml(SettingsDialog& dialog) {
    // The window has to be active before the focus is moved, otherwise the box does not receive
    // the focus event yet.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // The box lies on the page with index 1. While another page is in front the box is hidden and
    // cannot take the focus.
    dialog.Pages()->setCurrentIndex(1);
    Control<QCheckBox>(dialog, "HtmlCheckbox")->setFocus(Qt::TabFocusReason);
}

} // namespace

// Qt Test runs the private slots as separate tests on one object. The class has no fields and the
// slots build their own rigs, so no test depends on what another left behind or on their order.
class SettingsDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void framePagesAndCaptions() {
        SettingsRig rig;
        const auto dialog = rig.Open();
        QCOMPARE(dialog->windowTitle(), QString("Nimbrel Settings"));
        // The described size at the least, larger as the desktop font needs;
        // never resizable.
        dialog->show();
        QVERIFY(dialog->width() >= 624 && dialog->height() >= 399);
        // With the minimum and maximum both equal to the current size, the window has no room to
        // grow or shrink. This is checked after show, when the layout has settled the size.
        QCOMPARE(dialog->minimumSize(), dialog->size());
        QCOMPARE(dialog->maximumSize(), dialog->size());
        QTabWidget* pages = dialog->Pages();
        QStringList captions;
        for (int i = 0; i < pages->count(); ++i)
            captions << pages->tabText(i);
        // Spaces at the ends of the captions are part of the comparison. The order matters beyond
        // this test: others select page 1 and expect the first run to lead to page 5.
        QCOMPARE(captions, QStringList({" City Selection ", " Signature Settings ", " Signature Creator",
                                        " Miscellaneous", "Internet Connection ", " Email Tools "}));
        QCOMPARE(pages->currentIndex(), 0);
        QCOMPARE(Control<QPushButton>(*dialog, "acBitBtn1")->text(), QString("OK"));
        QCOMPARE(Control<QPushButton>(*dialog, "acBitBtn2")->text(), QString("Cancel"));
        QCOMPARE(Control<QPushButton>(*dialog, "acBitBtn3")->text(), QString("&Apply"));
        QCOMPARE(Control<QComboBox>(*dialog, "ConnectionCombo")->count(), 3);
        QCOMPARE(Control<QComboBox>(*dialog, "UpdateBox")->count(), 15);
        auto* password = Control<QLineEdit>(*dialog, "ProxyPass");
        // The password field sits on a page that has not been in front, so it may not be polished
        // yet. Styling takes effect on polishing, and the mask character is asked from the style
        // just below.
        dialog->ensurePolished();
        password->ensurePolished();
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QCOMPARE(password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, password),
                 int('#'));
        QVERIFY(rig.h.ui.boxes.empty());
    }

    // Every control shows its setting, and the form read back from the
    // controls is what was saved: no control is wired to the wrong value.
    // Where the original wording named Windows, the controls show the Linux
    // words; the rest of each text stays as described.
    void linuxWordsReplaceTheWindowsOnes_data() {
        // The column "what" holds either the name of a Qt property, such as "text" or "toolTip",
        // or the special word "first entry" for a combo box.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("expected");
        QTest::newRow("start minimized") << "StartMinChk"
                                         << "text"
                                         << "Start Nimbrel minimized to the system tray";
        QTest::newRow("launch at log-in") << "LaunchAtStartChk"
                                          << "text"
                                          << "Launch Nimbrel when I log in";
        QTest::newRow("launch at log-in hint") << "LaunchAtStartChk"
                                               << "toolTip"
                                               << "Start Nimbrel when you log in, recommended.";
        QTest::newRow("start minimized hint") << "StartMinChk"
                                              << "toolTip"
                                              << "Start Nimbrel hidden and minimized to the program tray.";
        QTest::newRow("connection") << "ConnectionCombo"
                                    << "first entry"
                                    << "Retrieve connection automatically using the system proxy settings";
        QTest::newRow("mail program hint") << "MailProgBox"
                                           << "toolTip"
                                           << "Selecting your default mail program allows you to switch "
                                              "active signatures from the system tray";
    }
    void linuxWordsReplaceTheWindowsOnes() {
        QFETCH(QString, control);
        QFETCH(QString, what);
        QFETCH(QString, expected);
        SettingsRig rig;
        const auto dialog = rig.Open();
        // Looked up by object name as a plain QWidget, because the rows mix check boxes and combo
        // boxes.
        auto* widget = dialog->findChild<QWidget*>(control);
        QVERIFY(widget);
        QString shown;
        // The entries of a combo box are not a property, so they need their own branch. The other
        // rows read the property by name; a misspelt name yields an empty string and fails the
        // comparison.
        if (what == "first entry")
            shown = qobject_cast<QComboBox*>(widget)->itemText(0);
        else
            shown = widget->property(what.toLatin1().constData()).toString();
        // A caption's mnemonic marker is not shown as such.
        QCOMPARE(shown.remove(QLatin1Char('&')), expected);
    }

    void everyControlShowsItsSettingAndReadsItBack() {
        SettingsRig rig;
        const SettingsForm saved = UnusualForm(rig);
        // The folder and the cookie file are made first, so the saved form names things that exist
        // when the dialog opens.
        fs::create_directories(saved.SigFolder);
        WriteFile(saved.CookieFile, "a cookie\n");
        rig.Save(saved);

        const auto dialog = rig.Open();
        // These direct checks tie named controls to known values. The comparison of whole forms at
        // the end could not tell if two controls had been swapped in both filling and reading.
        QCOMPARE(Control<QSpinBox>(*dialog, "IntervalEdit")->value(), 17);
        QCOMPARE(Control<QComboBox>(*dialog, "UpdateBox")->currentText(), QString("35"));
        QCOMPARE(Control<QComboBox>(*dialog, "ConnectionCombo")->currentIndex(), 2);
        QCOMPARE(Control<QComboBox>(*dialog, "MailProgBox")->currentText(), QString("Other"));
        QCOMPARE(Control<QLineEdit>(*dialog, "ProxyPass")->text(), QString("pa#ss wörd"));
        QCOMPARE(Control<QLineEdit>(*dialog, "PersonSig2Edit")->text(), QString("  <b>bold</b> & co"));
        QVERIFY(Control<QRadioButton>(*dialog, "IntRadioBut")->isChecked());
        QCOMPARE(Control<QListWidget>(*dialog, "CityBox1")->currentRow(), 1);
        QCOMPARE(Control<QListWidget>(*dialog, "CityBox2")->currentRow(), 1);
        QVERIFY(!Control<QCheckBox>(*dialog, "HtmlCheckbox")->isChecked());
        QVERIFY(Control<QCheckBox>(*dialog, "StartMinChk")->isChecked());
        // The saved form has Html off, so the name ends in .txt.
        QCOMPARE(Control<QLineEdit>(*dialog, "SigFileName")->text(),
                 Q(saved.SigFolder + "SIG_nb_default.txt"));
        QVERIFY(rig.h.ui.boxes.empty()); // filling runs no import and no warning
        // Covers the fields without a check of their own above, such as the proxy user and the
        // font.
        ExpectSameForm(dialog->Form(), saved);
    }

    void signatureIntervalIsCutTo16BitsAndKeptInRange_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shown");
        // The expected values follow from cutting to a signed 16-bit number first and then
        // limiting to 1 to 999. So -5 stays -5 and becomes 1; an unsigned cut would give 65531 and
        // end at 999.
        QTest::newRow("in range") << 250 << 250;
        QTest::newRow("zero") << 0 << 1;
        QTest::newRow("negative") << -5 << 1;
        QTest::newRow("above range") << 5000 << 999;
        // 65566 keeps its low 16 bits, which are 30. Limiting before cutting would give 999
        // instead.
        QTest::newRow("wraps to 16 bits") << 65536 + 30 << 30;
    }
    void signatureIntervalIsCutTo16BitsAndKeptInRange() {
        QFETCH(int, stored);
        QFETCH(int, shown);
        SettingsRig rig;
        // Written straight to the store and then loaded, so values reach the dialog that its own
        // spin box would not let a user enter.
        rig.h.store.WriteDWord(kSettingsKey, "SigUpdateInterval", stored);
        LoadSettings(rig.h.ctx);
        const auto dialog = rig.Open();
        QCOMPARE(Control<QSpinBox>(*dialog, "IntervalEdit")->value(), shown);
        // The form carries the corrected number, so a later save would write that one and not the
        // stored one.
        QCOMPARE(dialog->Form().SigUpdateInterval, shown);
    }

    void closingWithoutOkSavesNothingButRequestsSignature_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("close box") << "close";
        QTest::newRow("Escape") << "escape";
    }
    void closingWithoutOkSavesNothingButRequestsSignature() {
        QFETCH(QString, how);
        SettingsRig rig;
        rig.Save(FormFromSettings(rig.h.ctx)); // not a first run
        // Two fields are changed before closing, so that a save made by mistake would be visible
        // below.
        rig.Show([&](SettingsDialog& dialog) {
            Control<QLineEdit>(dialog, "PreText")->setText("Changed");
            Control<QLineEdit>(dialog, "CityState")->setText("Elsewhere");
            if (how == "cancel")
                QTest::mouseClick(Control<QPushButton>(dialog, "acBitBtn2"), Qt::LeftButton);
            else if (how == "close")
                dialog.close();
            else
                QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        QVERIFY(!rig.leftOpen);
        // The store and the loaded settings are checked separately, as a change could reach one
        // without the other. Both still hold the defaults.
        QCOMPARE(rig.h.store.ReadString(kSettingsKey, "PreText"), std::string("Currently in"));
        QCOMPARE(rig.h.ctx.AppSettings.CityState, std::string("Alabaster, Alabama"));
        // Closing this way applies nothing, yet the menu is rebuilt and a download is started
        // once, just as after OK.
        QCOMPARE(rig.host.applies, 0);
        QCOMPARE(rig.host.menuRebuilds, 1);
        QCOMPARE(rig.host.downloads, 1);
        QVERIFY(rig.h.ctx.Requests.SignatureRequested);
        QCOMPARE(ReadCatalogue(rig.h.store).size(), std::size_t{1}); // seeded from templates/
    }

    void okSavesLoadsAppliesAndRequestsSignature() {
        SettingsRig rig;
        rig.Save(FormFromSettings(rig.h.ctx));
        rig.Show([](SettingsDialog& dialog) {
            Control<QLineEdit>(dialog, "CityState")->setText("  Home, sweet home ");
            // Typed into the combo box rather than picked from its list; the text "45" has to
            // arrive in the settings as the number 45.
            Control<QComboBox>(dialog, "UpdateBox")->setEditText("45");
            Control<QCheckBox>(dialog, "CookiesChk")->setChecked(false);
            QTest::mouseClick(Control<QPushButton>(dialog, "acBitBtn1"), Qt::LeftButton);
        });
        QVERIFY(!rig.leftOpen);
        QCOMPARE(rig.h.ctx.AppSettings.CityState, std::string("  Home, sweet home ")); // as typed
        QCOMPARE(rig.h.ctx.AppSettings.UpdateInterval, 45);
        QVERIFY(!rig.h.ctx.AppSettings.Cookies);
        QCOMPARE(rig.host.applies, 1);
        QCOMPARE(rig.host.menuRebuilds, 1);
        QCOMPARE(rig.host.downloads, 1);
        QVERIFY(rig.h.ctx.Requests.SignatureRequested);
        QVERIFY(rig.h.ui.boxes.empty()); // OK saves without "Settings Saved"
    }

    void passwordStaysTheSameAfterRepeatedOk() {
        SettingsRig rig;
        SettingsForm form = FormFromSettings(rig.h.ctx);
        form.ProxyPass = "s3cr#t";
        rig.Save(form);
        // What the store holds must differ from the typed password, and it serves as the reference
        // for the rounds below.
        const std::string stored = rig.h.store.ReadString(kSettingsKey, "ProxyPassword");
        QVERIFY(stored != "s3cr#t");
        // Repeating the round catches a password that is encoded again on top of its stored form,
        // or a field that shows the stored form. Either would alter the text shown or the stored
        // value by the next round.
        for (int i = 0; i < 3; ++i) {
            QString shown;
            rig.Show([&](SettingsDialog& dialog) {
                // Kept in an outer variable and compared after Show returns, since a failing check
                // inside the callback would return from the callback alone.
                shown = Control<QLineEdit>(dialog, "ProxyPass")->text();
                dialog.accept();
            });
            QCOMPARE(shown, QString("s3cr#t"));
            QCOMPARE(rig.h.store.ReadString(kSettingsKey, "ProxyPassword"), stored);
        }
    }

    void firstRunFirstCloseLeadsToEmailToolsOnce() {
        SettingsRig rig;
        QVERIFY(rig.h.ctx.FirstRun);
        // The starting values are the opposite of what is expected (-1 for page 5, false for open,
        // true for saved), so the checks fail if the callback does not run.
        int pageAfterFirstOk = -1;
        bool openAfterFirstOk = false;
        bool savedAfterFirstOk = true;
        rig.Show([&](SettingsDialog& dialog) {
            QPushButton* ok = Control<QPushButton>(dialog, "acBitBtn1");
            QTest::mouseClick(ok, Qt::LeftButton);
            pageAfterFirstOk = dialog.Pages()->currentIndex();
            openAfterFirstOk = dialog.isVisible();
            // Nothing is in the store on a first run, so the presence of this value tells whether
            // a save has taken place.
            savedAfterFirstOk = rig.h.store.ValueExists(kSettingsKey, "CityState");
            // The second click goes through: it saves, closes and ends the first run.
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        QVERIFY(!rig.leftOpen);
        QVERIFY(openAfterFirstOk);
        QVERIFY(!savedAfterFirstOk);
        QCOMPARE(pageAfterFirstOk, 5);
        // Two clicks but one box, so the message is tied to the first attempt to close.
        QCOMPARE(rig.h.ui.boxes.size(), std::size_t{1});
        QCOMPARE(rig.h.ui.boxes[0].caption, std::string("Confirm"));
        QCOMPARE(rig.h.ui.boxes[0].text, kFirstRunText);
        QCOMPARE(rig.h.ui.boxes[0].icon, MsgIcon::Information);
        QVERIFY(rig.h.store.ValueExists(kSettingsKey, "CityState"));
        QVERIFY(!rig.h.ctx.FirstRun);
        QCOMPARE(rig.host.downloads, 1);
    }

    void firstRunCancelIsRefusedOnceToo() {
        SettingsRig rig;
        rig.Show([](SettingsDialog& dialog) {
            // The first attempt is refused with the message and the dialog stays open; the second
            // one closes it.
            dialog.reject();
            QVERIFY(dialog.isVisible());
            dialog.reject();
        });
        QVERIFY(!rig.leftOpen);
        QCOMPARE(Captions(rig.h.ui.boxes), std::vector<std::string>{"Confirm"});
        // Giving in on the second attempt is still a cancel, so nothing is saved, although the
        // download is started as usual.
        QVERIFY(!rig.h.store.ValueExists(kSettingsKey, "CityState"));
        QCOMPARE(rig.host.downloads, 1);
    }

    void firstRunApplyFirstLetsTheFirstOkClose() {
        SettingsRig rig;
        rig.Show([](SettingsDialog& dialog) {
            // Apply already saves, which ends the first run, so the OK that follows closes at once
            // without leading to the mail page.
            QTest::mouseClick(Control<QPushButton>(dialog, "acBitBtn3"), Qt::LeftButton);
            QVERIFY(dialog.isVisible());
            QTest::mouseClick(Control<QPushButton>(dialog, "acBitBtn1"), Qt::LeftButton);
        });
        QVERIFY(!rig.leftOpen);
        // The single box comes from Apply. Neither the first-run message nor a second "Settings
        // Saved" from OK may appear.
        QCOMPARE(Captions(rig.h.ui.boxes), std::vector<std::string>{"Information"});
        QCOMPARE(rig.h.ui.boxes[0].text, std::string("Settings Saved"));
        QCOMPARE(rig.host.applies, 2); // Apply, then OK
    }

    void applySavesAndKeepsTheDialogAsItIs() {
        SettingsRig rig;
        rig.Save(FormFromSettings(rig.h.ctx));
        const auto dialog = rig.Open();
        Control<QLineEdit>(*dialog, "PreText")->setText("Now in");
        Control<QCheckBox>(*dialog, "AutoDownload")->setChecked(false);
        dialog->ApplyClicked();
        QCOMPARE(rig.h.ctx.AppSettings.PreText, std::string("Now in"));
        // The check box and form field AutoDownload end up in the setting called
        // WeatherAutoUpdate; the form's AutoUpdate is a separate field.
        QVERIFY(!rig.h.ctx.AppSettings.WeatherAutoUpdate);
        QCOMPARE(rig.host.applies, 1);
        // Apply saves and applies but starts no download; that belongs to closing the dialog.
        QCOMPARE(rig.host.downloads, 0);
        QCOMPARE(Control<QLineEdit>(*dialog, "PreText")->text(), QString("Now in"));
    }

    // A save that fails is reported: Apply shows no "Settings Saved", OK
    // requests no signature.
    void failedSaveIsReported() {
        SettingsRig rig;
        SettingsForm form = FormFromSettings(rig.h.ctx);
        // Start-up is off in the first save, so that save does not need the entry and succeeds
        // before the obstacle is put in place.
        form.LaunchStartUp = false;
        rig.Save(form);
        // A plain file under the folder's name makes writing below it fail whatever rights the
        // user running the tests has, which changed permissions would not ensure.
        WriteFile(rig.h.env.ConfigHome() / "autostart", "in the way"); // the start-up entry cannot be written
        {
            // The inner scope destroys this dialog before Show opens the next one.
            const auto dialog = rig.Open();
            Control<QCheckBox>(*dialog, "LaunchAtStartChk")->setChecked(true);
            dialog->ApplyClicked();
            QCOMPARE(rig.h.ui.errors.size(), std::size_t{1});
            QVERIFY(rig.h.ui.boxes.empty());
            QCOMPARE(rig.host.applies, 0);
        }
        rig.Show([](SettingsDialog& dialog) {
            Control<QCheckBox>(dialog, "LaunchAtStartChk")->setChecked(true);
            dialog.accept();
        });
        // The dialog closes although the save failed; the user learns of it from the error.
        QVERIFY(!rig.leftOpen);
        // The count runs on from the first part: one error from Apply and one from OK.
        QCOMPARE(rig.h.ui.errors.size(), std::size_t{2});
        QCOMPARE(rig.host.downloads, 0);
        QCOMPARE(rig.host.menuRebuilds, 0);
    }

    // The warning asks when the user is about to untick the box, by mouse or
    // key; ticking it asks nothing. Passing the focus over it never asks and
    // never changes it.
    void htmlWarningAsksBeforeUnticking_data() {
        // In these rows a question is expected exactly when the box starts ticked, and the box
        // ends unticked in the "Yes" rows alone.
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<bool>("answerYes");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("tickedAfter");
        QTest::newRow("ticked, click, Yes unticks") << true << false << true << true << false;
        QTest::newRow("ticked, click, No keeps it") << true << false << false << true << true;
        QTest::newRow("ticked, Space, Yes unticks") << true << true << true << true << false;
        QTest::newRow("ticked, Space, No keeps it") << true << true << false << true << true;
        // No question is expected in the two unticked rows, so their answer has no effect.
        QTest::newRow("unticked, click ticks it unasked") << false << false << false << false << true;
        QTest::newRow("unticked, Space ticks it unasked") << false << true << false << false << true;
    }
    void htmlWarningAsksBeforeUnticking() {
        QFETCH(bool, ticked);
        QFETCH(bool, byKey);
        QFETCH(bool, answerYes);
        QFETCH(bool, asked);
        QFETCH(bool, tickedAfter);
        SettingsRig rig;
        rig.h.store.WriteFlag(kSettingsKey, "Html", ticked);
        LoadSettings(rig.h.ctx);
        const auto dialog = rig.Open();
        // Set before the focus moves, so that a box raised by the focus alone would be answered
        // and recorded, and then caught by the check for no boxes.
        rig.h.ui.SetNextAnswer(answerYes ? MsgAnswer::Yes : MsgAnswer::No);
        TabIntoHtml(*dialog);
        auto* html = Control<QCheckBox>(*dialog, "HtmlCheckbox");
        // Lets the event loop run briefly, so a question that is queued instead of asked at once
        // would also show up.
        QTest::qWait(20);
        QVERIFY(rig.h.ui.boxes.empty());
        QCOMPARE(html->isChecked(), ticked);

        // The mouse click goes near the left edge at half height, onto the tick mark. The default,
        // the middle of the widget, can miss the clickable part when the box is wider than its
        // caption.
        if (byKey)
            QTest::keyClick(html, Qt::Key_Space);
        else
            QTest::mouseClick(html, Qt::LeftButton, {}, QPoint(8, html->height() / 2));
        QCOMPARE(rig.h.ui.boxes.size(), std::size_t{asked ? 1u : 0u});
        if (asked) {
            const FakeUi::Box& box = rig.h.ui.boxes[0];
            QCOMPARE(box.caption, std::string("Warning"));
            QCOMPARE(box.text, std::string(kHtmlWarningText));
            QCOMPARE(box.icon, MsgIcon::Warning);
            QCOMPARE(box.buttons, MsgButtons::YesNo);
        }
        QCOMPARE(html->isChecked(), tickedAfter);
        QCOMPARE(dialog->Form().Html, tickedAfter);
    }

    // Tab walks over the box both ways, as a keyboard user passing by does.
    void htmlWarningNeverAsksWhenTheFocusPasses() {
        SettingsRig rig;
        const auto dialog = rig.Open();
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        dialog->Pages()->setCurrentIndex(1);
        auto* html = Control<QCheckBox>(*dialog, "HtmlCheckbox");
        const bool ticked = html->isChecked();
        // Starts from a neighbouring control and presses Tab up to four times until the box has
        // the focus, so the test does not depend on the exact number of controls in between.
        Control<QCheckBox>(*dialog, "CookiesChk")->setFocus(Qt::TabFocusReason);
        for (int step = 0; step < 4 && !html->hasFocus(); ++step)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(html->hasFocus());
        // Leaves forwards, comes back with Shift+Tab and then leaves backwards, so the box gains
        // and loses the focus in both directions.
        QTest::keyClick(html, Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QVERIFY(html->hasFocus());
        QTest::keyClick(html, Qt::Key_Backtab);
        QTest::qWait(20);
        QVERIFY(rig.h.ui.boxes.empty());
        QCOMPARE(html->isChecked(), ticked);
    }

    // Complements the walk with the Tab key above: here the box gets the focus from code, and
    // leaving it must not raise the question either.
    void htmlWarningNotShownWhenFocusReturnsOrIsSetByProgram() {
        SettingsRig rig;
        const auto dialog = rig.Open();
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        dialog->Pages()->setCurrentIndex(1);
        auto* html = Control<QCheckBox>(*dialog, "HtmlCheckbox");
        html->setFocus(Qt::OtherFocusReason);
        html->setFocus(Qt::ActiveWindowFocusReason);
        Control<QCheckBox>(*dialog, "CookiesChk")->setFocus(Qt::TabFocusReason);
        QTest::qWait(20);
        QVERIFY(rig.h.ui.boxes.empty());
    }

    void previewFollowsEveryKeystroke() {
        SettingsRig rig;
        const auto dialog = rig.Open();
        auto* preText = Control<QLineEdit>(*dialog, "PreText");
        auto* preview = Control<QLabel>(*dialog, "PreTextLabel");
        // Before anything is typed the preview is already filled, using the default pre-text.
        QCOMPARE(preview->text(), Q(WeatherSummary(rig.h.ctx, "Currently in")));

        preText->clear();
        const QString typed = "At <i>";
        // After step i the field holds the first i + 1 characters, so at i = 1 the preview must
        // match the summary for "At". This fails if the preview lags one key behind or waits until
        // editing ends.
        for (int i = 0; i < typed.size(); ++i) {
            QTest::keyClick(preText, typed.at(i).toLatin1());
            QCOMPARE(preview->text(), Q(WeatherSummary(rig.h.ctx, typed.left(i + 1).toStdString())));
        }
        // No report yet: still the pre-text and the saved display name.
        QVERIFY(preview->text().startsWith("At <i> Alabaster, Alabama "));
        // Plain text keeps the typed "<i>" visible; with automatic detection a label could take it
        // for markup.
        QCOMPARE(preview->textFormat(), Qt::PlainText);

        // The saved display name, not the one on the station page.
        Control<QLineEdit>(*dialog, "CityState")->setText("Unsaved");
        // Setting the report by hand does not refresh the label. The Backspace below does, and it
        // also removes the '>'.
        rig.h.ctx.Report.SkyConditions = "overcast";
        rig.h.ctx.Report.Weather = "N/A";
        rig.h.ctx.Report.Temperature = "46 F (8 C)";
        rig.h.ctx.Report.Wind = "Calm";
        QTest::keyClick(preText, Qt::Key_Backspace);
        // The sky, temperature and wind follow the pre-text and the saved name, while the weather
        // value "N/A" is left out along with its separator.
        QCOMPARE(preview->text(), QString("At <i Alabaster, Alabama overcast, 46 F (8 C) Wind:Calm"));
    }

    void copySigFileNameUsesTheNameShownAtOpening_data() {
        // An empty "typed" means the field is left alone, and the expected name is then the saved
        // folder plus the suffix. In the last row the typed name is expected whole, so its suffix
        // is unused.
        QTest::addColumn<bool>("savedHtml");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("Html unticked without saving") << true << QString() << "SIG_nb_default.htm";
        QTest::newRow("text signatures saved") << false << QString() << "SIG_nb_default.txt";
        QTest::newRow("typed into the field") << true << "/tmp/mine.htm"
                                              << "";
    }
    void copySigFileNameUsesTheNameShownAtOpening() {
        QFETCH(bool, savedHtml);
        QFETCH(QString, typed);
        QFETCH(QString, suffix);
        SettingsRig rig;
        rig.h.store.WriteFlag(kSettingsKey, "Html", savedHtml);
        LoadSettings(rig.h.ctx);
        const auto dialog = rig.Open();
        // The box and the folder are changed without saving. Neither may alter the file name,
        // which still follows the settings loaded at opening.
        Control<QCheckBox>(*dialog, "HtmlCheckbox")->setChecked(!savedHtml);
        Control<QLineEdit>(*dialog, "SigFolderEdit")->setText("/somewhere/else/");
        if (!typed.isEmpty())
            Control<QLineEdit>(*dialog, "SigFileName")->setText(typed);
        // Emptied first, so text left on the clipboard by an earlier row cannot satisfy the check.
        QApplication::clipboard()->clear();
        QTest::mouseClick(Control<QPushButton>(*dialog, "HIGButton5"), Qt::LeftButton);
        const QString expected = typed.isEmpty() ? Q(rig.h.ctx.AppSettings.SigFolder) + suffix : typed;
        QCOMPARE(QApplication::clipboard()->text(), expected);
        // A single box also shows that unticking Html through setChecked raises no warning.
        QCOMPARE(rig.h.ui.boxes.size(), std::size_t{1});
        QCOMPARE(rig.h.ui.boxes[0].caption, std::string("Information"));
        QCOMPARE(rig.h.ui.boxes[0].text, std::string("Sig File Copied to Clipboard .."));
    }

    void folderPicker_data() {
        QTest::addColumn<QString>("fieldText");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("expectedStart");
        QTest::addColumn<QString>("expectedField");
        const QString existing = "EXISTING";
        QTest::newRow("confirmed") << existing << true << "/home/ann/Signatures" << existing
                                   << "/home/ann/Signatures/";
        // A slash is added to the chosen path without looking at its end, so "/" becomes "//".
        QTest::newRow("root gives two slashes") << existing << true << "/" << existing << "//";
        // A folder that does not exist is not passed on as the starting point; the picker gets an
        // empty one.
        QTest::newRow("missing folder starts empty") << "/no/such/folder/" << true << "/srv"
                                                     << ""
                                                     << "/srv/";
        QTest::newRow("cancelled") << existing << false << "" << existing << existing;
    }
    void folderPicker() {
        QFETCH(QString, fieldText);
        QFETCH(bool, confirmed);
        QFETCH(QString, chosen);
        QFETCH(QString, expectedStart);
        QFETCH(QString, expectedField);
        SettingsRig rig;
        const QString existing = Q(rig.h.ctx.AppSettings.SigFolder);
        const auto resolve = [&](const QString& text) { return text == "EXISTING" ? existing : text; };
        const auto dialog = rig.Open();
        auto* field = Control<QLineEdit>(*dialog, "SigFolderEdit");
        field->setText(resolve(fieldText));
        // An empty optional plays the part of the user cancelling the picker.
        rig.pickers.folderAnswers.push_back(confirmed ? std::optional(chosen.toStdString()) : std::nullopt);
        QTest::mouseClick(Control<QToolButton>(*dialog, "SigFolderEditButton"), Qt::LeftButton);

        QCOMPARE(rig.pickers.folderCalls.size(), std::size_t{1});
        QCOMPARE(rig.pickers.folderCalls[0].title, std::string("Choose signature output location"));
        QCOMPARE(rig.pickers.folderCalls[0].rootOrFilter, std::string("/"));
        QCOMPARE(Q(rig.pickers.folderCalls[0].start), resolve(expectedStart));
        QCOMPARE(field->text(), resolve(expectedField));
        // Cancelling reports itself in a box and leaves the field as it was, while a confirmed
        // choice is silent.
        if (confirmed) {
            QVERIFY(rig.h.ui.boxes.empty());
        } else {
            QCOMPARE(rig.h.ui.boxes.size(), std::size_t{1});
            QCOMPARE(rig.h.ui.boxes[0].text, std::string("Directory selection aborted"));
        }
    }

    void cookieFileDialog() {
        SettingsRig rig;
        const auto dialog = rig.Open();
        auto* field = Control<QLineEdit>(*dialog, "CookieFileEdit");
        auto* button = Control<QToolButton>(*dialog, "CookieFileEditButton");
        const QString before = field->text();
        QTest::mouseClick(button, Qt::LeftButton); // cancelled: nothing changes, no message
        QCOMPARE(field->text(), before);
        // Queued after the first click, so that click finds no answer and counts as cancelled,
        // while the second one gets this path.
        rig.pickers.fileAnswers.push_back("/home/ann/jokes.TXT");
        QTest::mouseClick(button, Qt::LeftButton);
        // Taken over as picked, with its capital letters kept and no slash added, unlike the
        // folder field.
        QCOMPARE(field->text(), QString("/home/ann/jokes.TXT"));

        QCOMPARE(rig.pickers.fileCalls.size(), std::size_t{2});
        for (const FakePickers::Call& call : rig.pickers.fileCalls) {
            QCOMPARE(call.title, std::string("Select Cookie File"));
            QCOMPARE(call.rootOrFilter, std::string("Text files (*.txt)"));
        }
        // The picker starts from the text in the field.
        QCOMPARE(Q(rig.pickers.fileCalls[0].start), before);
        QVERIFY(rig.h.ui.boxes.empty());
    }

    void makeSigNowRequestsWithTheSavedSettings() {
        SettingsRig rig;
        const auto dialog = rig.Open();
        // Typed but not saved. The request must leave both the loaded settings and the store
        // untouched, so the station remains the default one.
        Control<QLineEdit>(*dialog, "StationID")->setText("KXYZ");
        QTest::mouseClick(Control<QPushButton>(*dialog, "HIGButton1"), Qt::LeftButton);
        QVERIFY(rig.h.ctx.Requests.SignatureRequested);
        QCOMPARE(rig.host.downloads, 1);
        QCOMPARE(rig.h.ctx.AppSettings.StationID, std::string("KEET"));
        // This rig has not saved anything, so finding the value would mean that the button had
        // written the form.
        QVERIFY(!rig.h.store.ValueExists(kSettingsKey, "StationID"));
    }
};

} // namespace nimbrel::test

// Supplies main with the application object that widgets need and runs the slots above. The
// include that follows is needed because a Q_OBJECT class defined in a .cpp file gets its
// generated code from there.
QTEST_MAIN(nimbrel::test::SettingsDialogTest)
#include "SettingsDialogTest.moc"
