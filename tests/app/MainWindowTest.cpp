// The main window and its tray: closing, the tray menu and its template
// submenu, copying the signature, the remembered notices, help documents.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include "app/AppDocuments.h"
#include "app/DBusMenuExporter.h"
#include "app/ImageButton.h"
#include "app/MainWindow.h"
#include "app/QtUi.h"
#include "app/SettingsDialog.h"
#include "app/SettingsPickers.h"
#include "app/StatusNotifierItem.h"
#include "app/TrayIcon.h"
#include "tests/app/AppHarness.h"

using namespace nimbrel;
using namespace nimbrel::test;

namespace {

// The menu as the user reads it: captions, "-" for a separator.
QStringList Captions(const QMenu& menu) {
    // Texts are taken raw, so an ampersand that the menu shows as a character appears doubled
    // here.
    QStringList captions;
    for (const QAction* action : menu.actions())
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return captions;
}

// Compares the raw text and returns the first match, or null when no item has the caption. Several
// tests trigger the result at once, so a renamed menu item must be renamed in them too.
QAction* Item(const QMenu& menu, const QString& caption) {
    for (QAction* action : menu.actions())
        if (action->text() == caption)
            return action;
    return nullptr;
}

// Ends in Start, so harness options and extra template files have to be in place before this call.
// Settings changed afterwards go through the store or the context. SigOnStart is stored as 0
// because the tests count downloads and notices from the one they ask for themselves.
void StartConfigured(AppHarness& h) {
    h.Configure();
    h.StoreRef().WriteDWord(kSettingsKey, "SigOnStart", 0);
    h.Start();
}

} // namespace

// Each test that needs the application builds its own AppHarness, so stored settings, templates
// and recorded notices do not carry over. What belongs to the whole process does carry over, such
// as the clipboard and the application font, and a test that depends on it sets it first or puts
// it back.
class MainWindowTests : public QObject {
    Q_OBJECT
  private slots:
    void closeBoxSendsTheWindowToTheTray() {
        AppHarness h;
        StartConfigured(h);
        QVERIFY(h.Window().isVisible());

        // close() returns false when the window refuses the close event. The window leaves the
        // screen by being hidden, and the program goes on running in the tray.
        QVERIFY(!h.Window().close());
        QVERIFY(!h.Window().isVisible());
        QVERIFY(h.Window().Tray().Shown());

        // Hidden, the clock rests; shown again, it ticks every second.
        h.Window().ShowWindowClicked();
        QVERIFY(h.Window().isVisible());
        const QString before = h.Window().ClockText();
        // The text changes once a second, so three seconds leave room for a slow machine while a
        // clock that stayed at rest still fails.
        QVERIFY(WaitFor([&] { return h.Window().ClockText() != before; }, 3000));
        // Restoring leaves the icon where it is.
        QVERIFY(h.Window().Tray().Shown());
        h.Window().MinimizeWindowClicked();
        QVERIFY(!h.Window().isVisible());
    }

    // A status text that arrives while the window is in the tray or
    // minimized is in the status bar as soon as the window shows again.
    void statusTextFromWhileHiddenShowsOnRestore() {
        AppHarness h;
        h.trayAvailable = false;
        StartConfigured(h);
        auto* panel = h.Window().findChild<QLabel*>(QStringLiteral("StatusPanel"));
        QVERIFY(panel);
        // Each round uses its own text, so the second cannot pass on what the first left in the
        // panel. StatusText must have the new text at once, while the label is only required to
        // follow after the window is shown again.
        for (const bool minimize : {true, false}) {
            if (minimize)
                h.Window().showMinimized();
            else
                h.Window().hide();
            const std::string text = minimize ? "AutoUpdate: while minimized" : "AutoUpdate: while hidden";
            h.Window().SetStatusText(text);
            QCOMPARE(h.Window().StatusText(), QString::fromStdString(text));
            h.Window().ShowWindowClicked();
            QVERIFY(WaitFor([&] { return panel->text() == QString::fromStdString(text); }, 2000));
        }
    }

    void withoutTrayTheCloseBoxMinimizes() {
        AppHarness h;
        h.trayAvailable = false;
        StartConfigured(h);

        QVERIFY(!h.Window().close());
        // Qt counts a minimized window as visible, so both checks are needed to tell minimizing
        // from hiding.
        QVERIFY(h.Window().isVisible());
        QVERIFY(h.Window().isMinimized());
    }

    // Started before the panel: once a tray comes up, the window waiting
    // minimized goes into it and the close box hides to it from then on.
    void trayThatAppearsLaterTakesOver() {
        AppHarness h;
        h.trayAvailable = false;
        StartConfigured(h);
        QVERIFY(!h.Window().close());
        QVERIFY(h.Window().isMinimized());

        // Called directly in place of a panel that starts up, since the harness fixed the tray as
        // absent at Start.
        h.Window().TrayAppeared();
        QVERIFY(!h.Window().isVisible());
        QVERIFY(h.Window().Tray().Shown());

        h.Window().ShowWindowClicked();
        QVERIFY(h.Window().isVisible());
        // The same call that minimized the window above now has to hide it, which shows that the
        // choice is made at each close and not once at the start.
        QVERIFY(!h.Window().close());
        QVERIFY(!h.Window().isVisible());
        QVERIFY(h.Window().Tray().Shown());
    }

    // The panel goes away: the window hidden in its tray comes back
    // minimized, and the close box minimizes until a tray is back.
    void trayThatGoesAwayGivesTheWindowBack() {
        AppHarness h;
        StartConfigured(h);
        QVERIFY(!h.Window().close());
        QVERIFY(!h.Window().isVisible());

        // Without this the hidden window could not be reached any more, as the icon that brings it
        // back is gone.
        h.Window().TrayVanished();
        QVERIFY(h.Window().isVisible());
        QVERIFY(h.Window().isMinimized());
        QVERIFY(!h.Window().Tray().Shown());
        h.Window().ShowWindowClicked();
        QVERIFY(!h.Window().close());
        QVERIFY(h.Window().isVisible());
        QVERIFY(h.Window().isMinimized());

        // A visible window stays where it is when the tray goes.
        h.Window().TrayAppeared();
        // The window was minimized when the tray returned, so it went into the tray by itself. It
        // has to be restored before the case of a visible window can be tried.
        QVERIFY(!h.Window().isVisible());
        h.Window().ShowWindowClicked();
        h.Window().TrayVanished();
        QVERIFY(h.Window().isVisible());
        QVERIFY(!h.Window().isMinimized());
    }

    // Menus over D-Bus reach the program while a modal window is open: a
    // second "Settings" must bring the open dialog forward, not nest another
    // one whose OK the outer one would then overwrite.
    void secondSettingsFromTheTrayOpensNoSecondDialog() {
        AppHarness h;
        StartConfigured(h);
        // Both actions are looked up before the dialog opens, because the code inside its event
        // loop triggers them as a D-Bus host would, without regard to the modal window.
        QAction* settings = Item(*h.Window().Tray().PopupMenu(), QStringLiteral("Settings"));
        QAction* exitItem = Item(*h.Window().Tray().PopupMenu(), QStringLiteral("Exit"));
        QVERIFY(settings && exitItem);
        const auto openDialogs = [] {
            int count = 0;
            // Only visible dialogs count, since a closed one can stay in the list of top-level
            // widgets until it is deleted.
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (dynamic_cast<SettingsDialog*>(widget) && widget->isVisible())
                    ++count;
            return count;
        };
        int whileOpen = 0;
        bool settingsWasModal = false;
        bool sameModalAfter = false;
        // The trigger further down does not return while the dialog is open, so the steps are
        // queued beforehand. This timer fires in the dialog's loop and triggers Settings and Exit.
        // The second timer is queued after them, so that whatever they set off at once is up when
        // it counts.
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            settingsWasModal = dynamic_cast<SettingsDialog*>(modal) != nullptr;
            settings->trigger();
            exitItem->trigger();
            // modal is a local of the outer function, which has returned by the time this one
            // runs, so it is captured by value. The other variables live in the test itself, which
            // is still waiting.
            QTimer::singleShot(0, [&, modal] {
                whileOpen = openDialogs();
                sameModalAfter = QApplication::activeModalWidget() == modal;
                // Every settings dialog is rejected, not just the expected one. If a second had
                // opened, the test would otherwise hang in its loop instead of reporting a count
                // of 2.
                for (QWidget* widget : QApplication::topLevelWidgets())
                    if (auto* dialog = dynamic_cast<SettingsDialog*>(widget))
                        dialog->reject();
            });
        });
        // Runs the whole sequence above and returns once the dialog has been rejected, so the
        // results can be read on the next line.
        settings->trigger();
        QVERIFY(settingsWasModal);
        QCOMPARE(whileOpen, 1);
        QVERIFY(sameModalAfter);
        QCOMPARE(openDialogs(), 0);
        // Exit waited for the dialog as well.
        QVERIFY(h.Window().isVisible());
    }

    void endOfSessionLetsTheWindowClose() {
        AppHarness h;
        StartConfigured(h);
        // After this call close() has to be accepted and return true. A window that still refused
        // it would hold up the end of the desktop session.
        h.Window().WMQueryEndSession();
        QVERIFY(h.Window().close());
        QVERIFY(!h.Window().Tray().Shown());
    }

    void trayMenuHasItsItemsInOrder() {
        AppHarness h;
        StartConfigured(h);
        const QStringList expected{"Change Mail Client Default Sig",
                                   "Create Signature",
                                   "Copy Sig to Clipboard",
                                   "-",
                                   "Show Window",
                                   "Minimize Window",
                                   "-",
                                   "Settings",
                                   "Check for program updates",
                                   "-",
                                   "Exit"};
        QCOMPARE(Captions(*h.Window().Tray().PopupMenu()), expected);
        // The first item must carry the very submenu that SignatureSubmenu returns, as the other
        // tests inspect the templates through that pointer.
        QCOMPARE(h.Window().Tray().PopupMenu()->actions().value(0)->menu(),
                 h.Window().Tray().SignatureSubmenu());

        // "Create Signature" asks for a signature by a download.
        Item(*h.Window().Tray().PopupMenu(), "Create Signature")->trigger();
        QVERIFY(h.Ctx().Requests.SignatureRequested);
        // One click starts one download. The signature is only requested at this point and is made
        // when the download completes.
        QCOMPARE(h.http->starts, 1);
    }

    void templateSubmenuMirrorsTheCatalogueAndSwitches() {
        AppHarness h;
        // Written before Start so that the catalogue finds it. It has no display name stored and
        // must therefore appear under its file name, between the two named templates.
        WriteFile(h.env.AppDir() / "templates" / "my.htm", "<p>mine</p>\r\n");
        h.Configure();
        h.StoreRef().WriteDWord(kSettingsKey, "SigOnStart", 0);
        h.StoreRef().WriteString(kSettingsKey, "Sig_File", "nb_text.txt");
        h.Start();

        QMenu& submenu = *h.Window().Tray().SignatureSubmenu();
        QCOMPARE(Captions(submenu), (QStringList{"Default Signature", "my.htm", "Text Only"}));
        const QList<QAction*> items = submenu.actions();
        // The number kept in an item is its position counted from one: the first of the three
        // holds 1 and the last 3.
        QCOMPARE(items[0]->data().toInt(), 1);
        QCOMPARE(items[1]->data().toInt(), 2);
        QCOMPARE(items[2]->data().toInt(), 3);
        QVERIFY(!items[0]->isChecked());
        QVERIFY(!items[1]->isChecked());
        QVERIFY(items[2]->isChecked());

        // Choosing a template has three effects to check: the setting in memory and in the store
        // changes, the check mark moves, and a signature is requested with the new template.
        items[0]->trigger();
        QCOMPARE(h.Ctx().AppSettings.Sig_File, std::string("nb_html.htm"));
        QCOMPARE(h.StoreRef().ReadString(kSettingsKey, "Sig_File"), std::string("nb_html.htm"));
        // The actions are fetched again, so the check holds whether the submenu moved its mark or
        // was filled anew.
        QVERIFY(submenu.actions()[0]->isChecked());
        QVERIFY(!submenu.actions()[2]->isChecked());
        QVERIFY(h.Ctx().Requests.SignatureRequested);
        QCOMPARE(h.http->starts, 1);

        // The requested signature comes with the completed download.
        h.http->Complete(ReadFile(DataFile("report_pymetar-KEET.TXT")));
        // Exactly one run for one request; the notice follows because the counting generator
        // reports success.
        QCOMPARE(h.signatureRuns, 1);
        QCOMPARE(h.ui.notices.size(), std::size_t{1});
        QCOMPARE(h.ui.notices[0].text, std::string("New Sig Created!"));
    }

    // Signatures the folder cannot take: the files are named, and "New Sig
    // Created!" comes only with a run that wrote them all.
    void createSigThatCannotWriteShowsTheErrorAndNoNotice() {
        AppHarness h;
        WriteFile(h.env.AppDir() / "templates" / "nb_rtf.rtf", "{\\rtf1 %WEATHER%}\r\n");
        // An ordinary file stands where the folder should be. No file can be created beneath it,
        // whatever rights the user running the tests has.
        WriteFile(h.env.Root() / "plainfile", "not a folder");
        h.realSignatures = true;
        StartConfigured(h);
        // Changed after Start and directly in the settings in use. The path ends in a slash, like
        // the one for the good folder further down.
        h.Ctx().AppSettings.SigFolder = (h.env.Root() / "plainfile").string() + "/";

        h.Window().MainCreateSigBtnClick();
        h.http->Complete(ReadFile(DataFile("report_pymetar-KEET.TXT")));
        QVERIFY(h.ui.notices.empty());
        QCOMPARE(h.ui.errors.size(), std::size_t{1});
        const std::string notWritten =
            "Not written: " + (h.env.Root() / "plainfile" / "SIG_nb_default.txt").string();
        // On failure the whole error text is printed, since a bare result of the search would not
        // show which files were named.
        QVERIFY2(h.ui.errors[0].find(notWritten) != std::string::npos, h.ui.errors[0].c_str());

        std::filesystem::create_directories(h.env.Root() / "sigs");
        h.Ctx().AppSettings.SigFolder = (h.env.Root() / "sigs").string() + "/";
        h.Window().MainCreateSigBtnClick();
        h.http->Complete(ReadFile(DataFile("report_pymetar-KEET.TXT")));
        // Still the one error from the first run, so the second run added none. Its single notice
        // is the first of the test.
        QCOMPARE(h.ui.errors.size(), std::size_t{1});
        QCOMPARE(h.ui.notices.size(), std::size_t{1});
        QCOMPARE(h.ui.notices[0].text, std::string("New Sig Created!"));
        QVERIFY(std::filesystem::exists(h.env.Root() / "sigs" / "SIG_nb_default.txt"));
    }

    void ampersandInADisplayNameIsShownNotAShortcut() {
        AppHarness h;
        h.Configure();
        h.StoreRef().WriteDWord(kSettingsKey, "SigOnStart", 0);
        h.StoreRef().CreateKey(kCatalogueKey);
        // Qt takes a single ampersand in a menu text as a shortcut mark and hides it. The stored
        // "Rock & Roll" must therefore become "Rock && Roll" in the item to be read as it was
        // written.
        h.StoreRef().WriteString(kCatalogueKey, "nb_html.htm", "Rock & Roll");
        h.Start();

        const QList<QAction*> items = h.Window().Tray().SignatureSubmenu()->actions();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0]->text(), QStringLiteral("nb_text.txt"));
        QCOMPARE(items[1]->text(), QStringLiteral("Rock && Roll"));
        QVERIFY(items[1]->isChecked());
        // The store is set to the other template first. Otherwise nb_html.htm could already be
        // there and the check after the trigger would prove nothing.
        h.StoreRef().WriteString(kSettingsKey, "Sig_File", "nb_text.txt");
        items[1]->trigger();
        QCOMPARE(h.StoreRef().ReadString(kSettingsKey, "Sig_File"), std::string("nb_html.htm"));
    }

    void copyWithEmptySignatureStillCopiesAndTells() {
        AppHarness h;
        StartConfigured(h);
        // The older text makes the result visible: an empty clipboard afterwards means the copy
        // replaced it, not that the copy was skipped.
        QApplication::clipboard()->setText(QStringLiteral("something older"));

        h.Window().CopyBtnClick();
        QCOMPARE(QApplication::clipboard()->text(), QString());
        QCOMPARE(h.ui.notices.size(), std::size_t{1});
        QCOMPARE(h.ui.notices[0].caption, std::string("Nimbrel"));
        QCOMPARE(h.ui.notices[0].text, std::string("Sig Copied to Clipboard .."));
    }

    void copyPutsTheTextSignatureOnTheClipboard() {
        AppHarness h;
        StartConfigured(h);
        h.Window().ShowSignatureText({"Currently in Portland, Oregon Clear 46F", "FirstName LastName"});

        Item(*h.Window().Tray().PopupMenu(), "Copy Sig to Clipboard")->trigger();
        // The signature's lines are joined by a single line feed with none after the last, so two
        // lines give one break.
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("Currently in Portland, Oregon Clear 46F\nFirstName LastName"));
    }

    // A copy the desktop refused is told as such, never as done; the tray
    // item is where a refusal happens.
    void copyTellsOnlyWhatReachedTheClipboard_data() {
        QTest::addColumn<bool>("accepts");
        QTest::newRow("refused") << false;
        QTest::newRow("taken") << true;
    }
    void copyTellsOnlyWhatReachedTheClipboard() {
        QFETCH(bool, accepts);
        AppHarness h;
        h.fakeClipboard = true;
        StartConfigured(h);
        // The clipboard pointer is filled by Start, so the answer can only be set after it.
        h.clipboard->accepts = accepts;
        h.Window().ShowSignatureText({"Currently in Portland, Oregon Clear 46F"});

        Item(*h.Window().Tray().PopupMenu(), "Copy Sig to Clipboard")->trigger();
        // The text is recorded before the fake answers, so it is expected in both rows. A refusal
        // must come from the clipboard and not from a copy that was never tried.
        QCOMPARE(h.clipboard->offered,
                 QStringList{QStringLiteral("Currently in Portland, Oregon Clear 46F")});
        // The user is told exactly once, by a notice or by a box. The checks below tell which.
        QCOMPARE(h.ui.opened.size(), std::size_t{1});
        if (accepts) {
            QCOMPARE(h.ui.notices.size(), std::size_t{1});
            QCOMPARE(h.ui.notices[0].caption, std::string("Nimbrel"));
            QCOMPARE(h.ui.notices[0].text, std::string("Sig Copied to Clipboard .."));
            return;
        }
        QCOMPARE(h.ui.notices.size(), std::size_t{0});
        QCOMPARE(h.ui.boxes.size(), std::size_t{1});
        QCOMPARE(h.ui.boxes[0].caption, std::string("Nimbrel"));
        QCOMPARE(h.ui.boxes[0].text, std::string("The desktop did not let Nimbrel put the signature on the "
                                                 "clipboard.\n\nShow the Nimbrel window and press its copy "
                                                 "button there."));
        QCOMPARE(h.ui.boxes[0].icon, MsgIcon::Warning);
        QCOMPARE(h.ui.boxes[0].buttons, MsgButtons::Ok);
        QVERIFY(h.ui.errors.empty());
    }

    void noticesAreRememberedPerMessage() {
        AppHarness h;
        StartConfigured(h);

        // The tick applies to the notice that comes next. It is stored as ShowSigCopied = 1, and
        // the second copy then adds nothing to the one notice already recorded.
        h.ui.SetNextNoticeTicked(true);
        h.Window().CopyBtnClick();
        QCOMPARE(h.StoreRef().ReadDWord(kSettingsKey, "ShowSigCopied"), 1);
        h.Window().CopyBtnClick();
        QCOMPARE(h.ui.notices.size(), std::size_t{1});

        // The other notice is not silenced by this one.
        h.Window().MainCreateSigBtnClick();
        h.http->Complete(ReadFile(DataFile("report_pymetar-KEET.TXT")));
        QCOMPARE(h.ui.notices.size(), std::size_t{2});
        QCOMPARE(h.ui.notices[1].text, std::string("New Sig Created!"));

        // With the value gone the notice is back, which makes three: the first copy, the new
        // signature and this copy. The setting is thus read at each copy and not kept from the
        // start.
        h.StoreRef().DeleteValue(kSettingsKey, "ShowSigCopied");
        h.Window().CopyBtnClick();
        QCOMPARE(h.ui.notices.size(), std::size_t{3});
        QCOMPARE(h.ui.notices[2].text, std::string("Sig Copied to Clipboard .."));
    }

    void completedDownloadFillsLabelsAndHint() {
        AppHarness h;
        StartConfigured(h);
        h.Window().MainCreateSigBtnClick();
        h.http->Complete(ReadFile(DataFile("report_pymetar-KEET.TXT")));

        const auto* location = h.Window().findChild<QLabel*>(QStringLiteral("LocationLBL"));
        const auto* temperature = h.Window().findChild<QLabel*>(QStringLiteral("TempLBL"));
        QCOMPARE(location->text(), QStringLiteral("Portland, Oregon"));
        QVERIFY(!temperature->text().isEmpty());
        // The place is the last line of the hint, after whatever weather comes before it.
        QVERIFY(h.Window().Tray().Hint().endsWith(QStringLiteral("\nPortland, Oregon")));
        QVERIFY(h.Window().StatusText().startsWith(QStringLiteral("Weather Successfully downloaded ")));
    }

    // Markup in the report must show as the characters it is, in the labels
    // and in the tray icon's tool tip.
    void reportTextIsShownAsPlainText() {
        AppHarness h;
        StartConfigured(h);
        std::string report = ReadFile(DataFile("report_pymetar-KEET.TXT"));
        const std::string markup = "<b><font size=7>";
        // The label, 13 characters with its colon and blank, is put back with the markup behind
        // it. The report keeps its form and only the value changes; the 9 characters of the
        // weather label are treated the same way.
        report.replace(report.find("Temperature: "), 13, "Temperature: " + markup);
        report.replace(report.find("Weather: "), 9, "Weather: " + markup);
        h.Window().MainCreateSigBtnClick();
        h.http->Complete(report);

        const auto* temperature = h.Window().findChild<QLabel*>(QStringLiteral("TempLBL"));
        QVERIFY(temperature->text().startsWith(QString::fromStdString(markup)));
        // Drawn as rich text the line would be several times as tall.
        QVERIFY(temperature->sizeHint().height() <= temperature->fontMetrics().height() + 4);

        const auto* icon = h.Window().Tray().findChild<QSystemTrayIcon*>(QStringLiteral("acTrayIcon1"));
        QVERIFY(icon);
        // The tool tip is read the way a tray that renders rich text would read it. Escaped markup
        // comes out as the original characters, and the line break must survive as well, so the
        // result has to equal the hint exactly.
        QTextDocument shown;
        shown.setHtml(icon->toolTip());
        QCOMPARE(shown.toPlainText(), h.Window().Tray().Hint());
        QVERIFY(shown.toPlainText().contains(QString::fromStdString(markup)));
        QVERIFY(shown.toPlainText().contains(QLatin1Char('\n')));
    }

    // D-Bus trays show the tip's title as plain text, and some read markup
    // in its description: the hint goes as it stands, its first line the
    // title, the place under it.
    void statusNotifierToolTipIsPlainText() {
        QMenu menu;
        StatusNotifierItem item(menu, ProgramIcon(), [](QAction*) {});
        // The text is divided at its line break: the part before it becomes the title with the
        // "<b>" untouched, the part after it the description.
        item.SetToolTip(QStringLiteral("<b>Light Rain; Mist, 51.1F\u00B0(10.6C\u00B0)\nAlabaster, Alabama"));
        const SniToolTip tip = item.ToolTip();
        QCOMPARE(tip.Title, QStringLiteral("<b>Light Rain; Mist, 51.1F\u00B0(10.6C\u00B0)"));
        QCOMPARE(tip.Description, QStringLiteral("Alabaster, Alabama"));
        QVERIFY(!tip.Pixmaps.isEmpty());
    }

    // The tray menu as D-Bus hosts get it: the same items in the same order,
    // shortcut marks in the protocol's form, ids that stay, clicks that run
    // the item.
    void dbusMenuCarriesTheTrayMenu() {
        AppHarness h;
        StartConfigured(h);
        QMenu& menu = *h.Window().Tray().PopupMenu();
        // One caption covers all the conversions: "&&" is a plain ampersand and becomes "&", the
        // shortcut mark "&" becomes "_", and a real underscore is doubled. "Create && &Sign_ature"
        // therefore leaves as "Create & _Sign__ature".
        menu.actions().value(1)->setText(QStringLiteral("Create && &Sign_ature"));
        QList<QAction*> ran;
        DBusMenuExporter exporter(menu, [&](QAction* action) { ran << action; });

        // In the D-Bus menu protocol 0 is the root, a depth of -1 asks for all levels, and an
        // empty list of names asks for all properties.
        const DBusMenuLayout root = exporter.Layout(0, -1, {});
        QStringList labels;
        QList<int> ids;
        for (const QVariant& child : root.Children) {
            const DBusMenuLayout item = child.value<DBusMenuLayout>();
            ids << item.Id;
            // A separator has no label and is known by its type, so it is written as "-" to match
            // the form used for the menu itself.
            labels << (item.Properties.value(QStringLiteral("type")) == QStringLiteral("separator")
                           ? QStringLiteral("-")
                           : item.Properties.value(QStringLiteral("label")).toString());
        }
        QCOMPARE(labels, (QStringList{"Change Mail Client Default Sig", "Create & _Sign__ature",
                                      "Copy Sig to Clipboard", "-", "Show Window", "Minimize Window", "-",
                                      "Settings", "Check for program updates", "-", "Exit"}));
        const DBusMenuLayout submenu = root.Children.first().value<DBusMenuLayout>();
        QCOMPARE(submenu.Properties.value(QStringLiteral("children-display")).toString(),
                 QStringLiteral("submenu"));

        // A host keeps the ids from an earlier layout and sends its clicks with them. If a new
        // layout numbered the items afresh, a click would run the wrong item.
        const DBusMenuLayout again = exporter.Layout(0, -1, {});
        QCOMPARE(again.Children.value(4).value<DBusMenuLayout>().Id, ids.value(4));
        exporter.Event(ids.value(4), QStringLiteral("clicked"));
        exporter.Event(ids.value(3), QStringLiteral("clicked")); // a separator does nothing
        QVERIFY(ran.isEmpty());                                  // only after the host's call is answered
        QVERIFY(WaitFor([&] { return !ran.isEmpty(); }, 2000));
        // Exactly one action ran, the one at position 4, "Show Window". The click on the separator
        // at position 3 left no trace.
        QCOMPARE(ran, (QList<QAction*>{menu.actions().value(4)}));
    }

    // A six-line signature is shown whole, without scrolling down, in the
    // desktop's font and with the focus frame drawn.
    void memoShowsTheWholeSignature_data() {
        QTest::addColumn<int>("points");
        QTest::newRow("9 pt") << 9;
        QTest::newRow("12 pt") << 12;
    }
    void memoShowsTheWholeSignature() {
        QFETCH(int, points);
        // The font belongs to the whole application, so the old one is kept to be put back for the
        // tests that follow.
        const QFont before = QApplication::font();
        QFont font = before;
        font.setPointSize(points);
        QApplication::setFont(font);
        AppHarness h;
        StartConfigured(h);
        h.Window().ShowSignatureText({"one", "two", "three", "four", "five", "six"});
        auto* memo = h.Window().findChild<QPlainTextEdit*>(QStringLiteral("WindowMemo"));
        QVERIFY(memo);
        h.Window().show();
        memo->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        // A maximum of 0 means there is nothing left to scroll to. The three results are taken
        // into variables here and compared only after the font is restored, because a failing
        // QCOMPARE leaves the function at once.
        const int scroll = memo->verticalScrollBar()->maximum();
        const bool above = memo->geometry().bottom() < h.Window().statusBar()->geometry().top();
        const int shown = memo->font().pointSize();
        QApplication::setFont(before);
        QCOMPARE(shown, points);
        QCOMPARE(scroll, 0);
        QVERIFY(above);
    }

    void helpReadmeAndHistoryOpenTheirFiles() {
        AppHarness h;
        StartConfigured(h);
        // The recorder takes over the file scheme until the end of the test, so no document
        // reaches the desktop.
        UrlRecorder recorder({QStringLiteral("file")});
        const QString appDir = QString::fromStdString(h.Ctx().AppDir);

        QTest::keyClick(&h.Window(), Qt::Key_F1);
        QCOMPARE(recorder.opened.size(), std::size_t{1});
        QCOMPARE(recorder.opened[0].toLocalFile(), appDir + "NimbrelHelp.html");

        // The window menu stand-in: the main window's context menu.
        auto* menu = h.Window().findChild<QMenu*>(QStringLiteral("WindowMenu"), Qt::FindDirectChildrenOnly);
        // A menu is a window of its own and need not be a direct child of the main window, so the
        // top-level widgets are searched by name as well.
        if (!menu) {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget->objectName() == QLatin1String("WindowMenu"))
                    menu = qobject_cast<QMenu*>(widget);
        }
        QVERIFY(menu);
        Item(*menu, "Readme")->trigger();
        Item(*menu, "History")->trigger();
        QCOMPARE(recorder.opened.size(), std::size_t{3});
        QCOMPARE(recorder.opened[1].toLocalFile(), appDir + "readme.txt");
        QCOMPARE(recorder.opened[2].toLocalFile(), appDir + "history.txt");
    }

    // Without a program to open a document (no xdg-open), or without the
    // file, a box names it; the offscreen platform has no opener of its own.
    void documentThatCannotBeOpenedIsNamedInABox() {
        AppHarness h;
        StartConfigured(h);
        const std::string appDir = h.Ctx().AppDir;
        // The counts below begin at zero, whatever boxes the start may have recorded.
        h.ui.boxes.clear();
        h.Window().HelpClicked();
        QCOMPARE(h.ui.boxes.size(), std::size_t{1});
        QCOMPARE(h.ui.boxes[0].caption, std::string("Error"));
        // The second argument tells the two causes apart: false for a document that is there but
        // could not be opened, true further down for one that is missing.
        QCOMPARE(h.ui.boxes[0].text, CannotOpenText(appDir + "NimbrelHelp.html", false));
        QVERIFY(h.ui.boxes[0].text.find("xdg-open") != std::string::npos);

        std::filesystem::remove(appDir + "history.txt");
        // From here on opening would succeed, so the empty record shows that a missing file is
        // noticed before the desktop is asked. The readme, which still exists, then goes through
        // and adds no box.
        UrlRecorder recorder({QStringLiteral("file")});
        h.Window().OpenHistory();
        QVERIFY(recorder.opened.empty());
        QCOMPARE(h.ui.boxes.size(), std::size_t{2});
        QCOMPARE(h.ui.boxes[1].text, CannotOpenText(appDir + "history.txt", true));
        h.Window().OpenReadme();
        QCOMPARE(recorder.opened.size(), std::size_t{1});
        QCOMPARE(h.ui.boxes.size(), std::size_t{2});
    }

    // F1 is known by its key alone, whatever modifier is held with it.
    void helpKeyWorksInsideTheSettingsDialog_data() {
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("F1") << Qt::KeyboardModifiers(Qt::NoModifier);
        QTest::newRow("Shift+F1") << Qt::KeyboardModifiers(Qt::ShiftModifier);
        QTest::newRow("Ctrl+F1") << Qt::KeyboardModifiers(Qt::ControlModifier);
    }
    void helpKeyWorksInsideTheSettingsDialog() {
        QFETCH(Qt::KeyboardModifiers, modifiers);
        AppHarness h;
        StartConfigured(h);
        UrlRecorder recorder({QStringLiteral("file")});
        // Built directly and opened with show(), which returns at once, so the key can be sent to
        // it from here. It goes to the dialog and not to the main window, whose own handling the
        // F1 test above covers.
        SettingsDialog dialog(h.Ctx(), h.Window(), &h.Window());
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_F1, modifiers);
        QCOMPARE(recorder.opened.size(), std::size_t{1});
        QVERIFY(recorder.opened[0].toLocalFile().endsWith(QStringLiteral("/NimbrelHelp.html")));
    }

    void imageButtonsShiftWhenPressedAndOnHover_data() {
        QTest::addColumn<bool>("hoverShift");
        QTest::newRow("create, settings, help") << true;
        QTest::newRow("copy") << false;
    }
    void imageButtonsShiftWhenPressedAndOnHover() {
        QFETCH(bool, hoverShift);
        QPixmap picture(20, 20);
        picture.fill(Qt::blue);
        ImageButton button(picture, hoverShift);
        button.show();
        QVERIFY(!button.Shifted());

        // Enter and leave events are sent by hand, so the result does not depend on where the real
        // pointer happens to be.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&button, &enter);
        QCOMPARE(button.Shifted(), hoverShift);
        // The program's own pointer while the mouse is over the button.
        QCOMPARE(button.cursor().shape() == Qt::BitmapCursor, hoverShift);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&button, &leave);
        QVERIFY(!button.Shifted());
        QCOMPARE(button.cursor().shape(), Qt::ArrowCursor);

        // Pressing shifts the picture in both rows, so a button that ignores hovering still
        // answers to a click.
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(button.Shifted());
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!button.Shifted());
    }

    // The Menu key opens the context menu: with or without a tray, every tray
    // item is there for the keyboard.
    void theContextMenuCarriesTheTrayItems_data() {
        QTest::addColumn<bool>("tray");
        QTest::newRow("with a tray") << true;
        QTest::newRow("without a tray") << false;
    }
    void theContextMenuCarriesTheTrayItems() {
        QFETCH(bool, tray);
        AppHarness h;
        h.trayAvailable = tray;
        StartConfigured(h);
        QMenu* menu = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("WindowMenu"))
                menu = qobject_cast<QMenu*>(widget);
        // The menu has to exist without being opened first, since nothing in this test has asked
        // for it.
        QVERIFY(menu);
        const QStringList captions = Captions(*menu);
        QCOMPARE(captions.mid(0, 2), (QStringList{"Readme", "History"}));
        // Only the presence of these items is checked, not their order, so others may stand
        // between them. The caption is passed as the message, to name the one that is absent.
        for (const char* item : {"Change Mail Client Default Sig", "Create Signature",
                                 "Copy Sig to Clipboard", "Settings", "Check for program updates", "Exit"})
            QVERIFY2(captions.contains(QLatin1String(item)), item);
    }

    void aShortBoxIsWideEnoughForItsTitle() {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Information"),
                        QStringLiteral("Settings Saved"), QMessageBox::Ok);
        // Taken before FitTitle, so that the test proves a change and not just a box that was wide
        // enough already.
        const int before = box.sizeHint().width();
        FitTitle(box);
        QFont bold = box.font();
        // The title is measured in bold, the wider case, as a window's title may be drawn that
        // way.
        bold.setBold(true);
        const int title = QFontMetrics(bold).horizontalAdvance(box.windowTitle());
        QVERIFY(box.sizeHint().width() > before);
        QVERIFY(box.sizeHint().width() >= title + 140);
    }

    void fileDialogsOpenLargeEnoughForTheirColumns() {
        QWidget owner;
        // Smaller than the 800 by 500 demanded below, so a dialog that merely took its owner's
        // size would fail.
        owner.resize(624, 412);
        QSize shown;
        // The dialog runs modally: look at it once it is up, then close it.
        QTimer::singleShot(0, [&shown] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) {
                    shown = dialog->size();
                    // Rejecting ends the modal run and makes PickFolder return no value. The size
                    // is read first, while the dialog is still on the screen.
                    dialog->reject();
                }
        });
        QtSettingsPickers pickers;
        // Blocks until the timer above has closed the dialog, after which shown holds the size it
        // had. If no visible file dialog had been found, shown would stay invalid and the checks
        // below would fail.
        QVERIFY(!pickers.PickFolder(&owner, "Choose", "/", "/").has_value());
        QVERIFY(shown.width() >= 800);
        QVERIFY(shown.height() >= 500);
    }
};

QTEST_MAIN(MainWindowTests)
#include "MainWindowTest.moc"
