// Start-up of the tray application: first run, StartMin, the minimized
// switch, the splash and the sigs folder.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "app/DelayWithMessages.h"
#include "app/MainWindow.h"
#include "app/TrayIcon.h"
#include "mailclients/MailClientOffer.h"
#include "platform/Paths.h"
#include "tests/app/AppHarness.h"
#include "weather/WeatherDownload.h"

using namespace nimbrel;
using namespace nimbrel::test;

namespace {

// Hidden dialogs are passed over, and null means none is open yet, which lets a timer call this
// repeatedly until the dialog appears.
SettingsDialog* OpenSettingsDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = dynamic_cast<SettingsDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// The steady clock seen through a 32-bit counter that wraps soon.
class WrappingClock final : public Clock {
  public:
    explicit WrappingClock(std::uint32_t start) : m_start(start) { m_timer.start(); }
    // The dates and times stay empty because the delay test works from TickMs.
    LocalDateTime Now() const override { return {}; }
    std::string ShortDate(const LocalDateTime&) const override { return {}; }
    std::string LongTime(const LocalDateTime&) const override { return {}; }
    std::uint64_t TickMs() const override {
        // The sum is cut to 32 bits before it is widened for the return, so it wraps to 0 instead
        // of growing past the limit. Started at 0xFFFFFFFF - 50, it reads 0xFFFFFFFF after 50 ms
        // and 0 after 51 ms.
        return static_cast<std::uint32_t>(m_start + static_cast<std::uint32_t>(m_timer.elapsed()));
    }

  private:
    std::uint32_t m_start;
    QElapsedTimer m_timer;
};

constexpr const char* kOfferToThunderbirdAndMutt = "Nimbrel found Thunderbird and mutt. Use the weather "
                                                   "signature in them now? You can undo this on the Email "
                                                   "Tools page.";

// A Thunderbird profile as Thunderbird leaves it; answers its prefs.js.
std::filesystem::path MakeThunderbirdProfile(const IsolatedEnvironment& env) {
    const std::filesystem::path folder = env.Root() / "home" / ".thunderbird";
    std::filesystem::create_directories(folder / "abcd.default-release");
    std::filesystem::copy_file(DataFile("tb_profiles.ini"), folder / "profiles.ini");
    const std::filesystem::path prefs = folder / "abcd.default-release" / "prefs.js";
    // copy_file throws when the target exists, so this can run once per environment. The returned
    // path lets a test compare the file before and after.
    std::filesystem::copy_file(DataFile("tb_prefs_neither.js"), prefs);
    return prefs;
}

// The first run as a user who answers Cancel to the first question, up to
// its first signatures: a download completes.
void FirstRunUpToTheFirstSignatures(AppHarness& h) {
    // Queued before Start, because Start itself puts the question.
    h.ui.SetNextAnswer(MsgAnswer::Cancel);
    h.Start();
    // A start may already have a download under way. One is requested only when there is none, so
    // that Complete has something to finish.
    if (!h.http->Busy())
        h.Window().RequestSignature();
    h.http->Complete(ReadFile(DataFile("report_pymetar-KEET.TXT")));
}

// Matches caption and text exactly at any position, for flows where other boxes may come before or
// after the wanted one.
bool SawBox(const FakeUi& ui, const std::string& caption, const std::string& text) {
    for (const FakeUi::Box& box : ui.boxes)
        if (box.caption == caption && box.text == text)
            return true;
    return false;
}

} // namespace

class StartupTests : public QObject {
    Q_OBJECT
  private slots:
    void firstRunCancelShowsTheWindowWithoutSettings() {
        AppHarness h;
        // Created before Start so that it also records windows that are gone again when Start
        // returns, such as the splash.
        ShowWatcher watcher;
        h.ui.SetNextAnswer(MsgAnswer::Cancel);
        h.Start();

        // A failed check leaves the test here, so the index below is not reached with an empty
        // list.
        QCOMPARE(h.ui.boxes.size(), std::size_t{1});
        const FakeUi::Box& box = h.ui.boxes[0];
        QCOMPARE(box.caption, std::string("Confirm"));
        QCOMPARE(box.text, std::string(kFirstRunQuestion));
        QCOMPARE(box.icon, MsgIcon::Question);
        QCOMPARE(box.buttons, MsgButtons::OkCancel);
        QVERIFY(!watcher.Saw(QStringLiteral("TSettingsFrm")));
        QVERIFY(watcher.Saw(QStringLiteral("LoadingFrm")));
        // The first run went to the tray before the question, then shows.
        QVERIFY(h.Window().Tray().Shown());
        QVERIFY(h.Window().isVisible());
        // Cleared for this run only: as no city was chosen, a new start on the same installation
        // asks again, which firstRunOffersTheClientsFoundOnce relies on.
        QVERIFY(!h.Ctx().FirstRun);
        // StartMin was switched on in memory only.
        QVERIFY(h.Ctx().AppSettings.StartMin);
        QVERIFY(!h.StoreRef().ValueExists(kSettingsKey, "StartMin"));
    }

    void firstRunOkOpensSettingsWithStartMinTicked() {
        AppHarness h;
        h.ui.SetNextAnswer(MsgAnswer::Ok);
        bool startMinTicked = false;
        bool sawDialog = false;
        // Works the modal dialog from inside its own event loop: the first
        // close is refused once to point at the mail tools, the second closes.
        QTimer poll;
        connect(&poll, &QTimer::timeout, &poll, [&] {
            SettingsDialog* dialog = OpenSettingsDialog();
            if (!dialog)
                return;
            // Stopped before the dialog is closed, so the handler cannot run a second time if
            // reject processes events.
            poll.stop();
            sawDialog = true;
            auto* startMin = dialog->findChild<QCheckBox*>(QStringLiteral("StartMinChk"));
            startMinTicked = startMin && startMin->isChecked();
            // Becomes null if the first reject destroys the dialog, which keeps the second call
            // from using a dead pointer.
            QPointer<SettingsDialog> guard(dialog);
            dialog->reject();
            if (guard)
                dialog->reject();
        });
        // Must run before Start, which does not return until the modal dialog is closed. The 20 ms
        // ticks do nothing until the dialog is visible.
        poll.start(20);
        h.Start();

        QVERIFY(sawDialog);
        QVERIFY(startMinTicked);
        // Searched for by text and not counted, since the refused first close can add a box of its
        // own.
        QVERIFY(SawBox(h.ui, "Confirm", kFirstRunQuestion));
        QVERIFY(h.Window().isVisible());
        QVERIFY(!h.Ctx().FirstRun);
        // Closing the dialog asks for a signature.
        QVERIFY(h.Ctx().Requests.SignatureRequested);
    }

    // After the first signatures, one question names the clients found with
    // a configuration; No leaves them, and a second start does not ask.
    void firstRunOffersTheClientsFoundOnce() {
        AppHarness h;
        const std::filesystem::path prefs = MakeThunderbirdProfile(h.env);
        const std::filesystem::path muttrc = h.env.Root() / "home" / ".muttrc";
        WriteFile(muttrc, "set realname=\"Ann\"\n");
        const std::string prefsBefore = ReadFile(prefs);
        h.ui.SetNextAnswer(MsgAnswer::Cancel); // the first-run question
        h.ui.SetNextAnswer(MsgAnswer::No);     // the offer
        h.Start();
        QCOMPARE(h.ui.boxes.size(), std::size_t{1});
        if (!h.http->Busy())
            h.Window().RequestSignature();
        h.http->Complete(ReadFile(DataFile("report_pymetar-KEET.TXT")));
        QCOMPARE(h.signatureRuns, 1);
        QVERIFY(WaitFor([&] { return h.ui.boxes.size() == 2; }));
        const FakeUi::Box& offer = h.ui.boxes[1];
        QCOMPARE(offer.caption, std::string("Confirm"));
        QCOMPARE(QString::fromStdString(offer.text), QString(kOfferToThunderbirdAndMutt));
        QCOMPARE(offer.buttons, MsgButtons::YesNo);
        QCOMPARE(ReadFile(prefs), prefsBefore);
        QCOMPARE(ReadFile(muttrc), std::string("set realname=\"Ann\"\n"));

        // Later signatures of the same run do not ask again either.
        h.Window().RequestSignature();
        h.http->Complete(ReadFile(DataFile("report_pymetar-KEET.TXT")));
        QTest::qWait(50);
        QCOMPARE(h.ui.boxes.size(), std::size_t{2});

        // Still a first run (no city was chosen), but the offer was made.
        h.app.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        h.app = std::make_unique<DesktopApp>(ResolveAppPaths(), h.ui, h.clock, h.system);
        FirstRunUpToTheFirstSignatures(h);
        QTest::qWait(50);
        QCOMPARE(h.ui.boxes.size(), std::size_t{3});
        QCOMPARE(h.ui.boxes[2].text, std::string(kFirstRunQuestion));
        QCOMPARE(ReadFile(prefs), prefsBefore);
    }

    // Each box runs the event loop while it is open, as a modal box does:
    // the offer opens only once "New Sig Created!" is closed, never over it.
    void firstRunBoxesComeOneAfterTheOther() {
        AppHarness h;
        MakeThunderbirdProfile(h.env);
        h.ui.whileOpen = [] { QTest::qWait(50); };
        h.ui.SetNextAnswer(MsgAnswer::Cancel); // the first-run question
        h.ui.SetNextAnswer(MsgAnswer::No);     // the offer
        h.Start();
        // As closing the settings does: the signatures are announced.
        h.Window().RequestSignature();
        h.http->Complete(ReadFile(DataFile("report_pymetar-KEET.TXT")));
        QVERIFY(WaitFor([&] { return h.ui.boxes.size() == 2; }));
        const std::string offer = MailClientOfferText({"Thunderbird"});
        QCOMPARE(h.ui.opened, (std::vector<std::string>{kFirstRunQuestion, kSigCreatedText, offer}));
        QCOMPARE(h.ui.boxes[0].openBefore, 0);
        QCOMPARE(h.ui.notices.at(0).openBefore, 0);
        QCOMPARE(h.ui.boxes[1].text, offer);
        QCOMPARE(h.ui.boxes[1].openBefore, 0);
    }

    void firstRunOfferAnsweredYesSetsTheClientsUp() {
        AppHarness h;
        const std::filesystem::path prefs = MakeThunderbirdProfile(h.env);
        const std::filesystem::path aerc = h.env.ConfigHome() / "aerc" / "accounts.conf";
        std::filesystem::create_directories(aerc.parent_path());
        WriteFile(aerc, "[Work]\nsource = imaps://x\n");
        // The helper queues nothing but the Cancel. The offer and the Thunderbird question get the
        // fake ui's answer for an empty queue, and this test depends on that answer meaning to go
        // ahead.
        FirstRunUpToTheFirstSignatures(h);
        // The offer, Thunderbird's own question to close it first, and each outcome.
        QVERIFY(WaitFor([&] { return h.ui.boxes.size() >= 5; }));
        QCOMPARE(
            h.ui.boxes[1].text,
            std::string("Nimbrel found Thunderbird and aerc. Use the weather signature in them now? You can "
                        "undo this on the Email Tools page."));
        QCOMPARE(h.ui.boxes[2].text, std::string("ThunderBird should be shutdown before \n\rproceeding!"));
        // Thunderbird is handled before aerc, in the order the offer names them; box 4 reports the
        // second outcome.
        QCOMPARE(h.ui.boxes[3].text, std::string("Signature imported to Thunderbird.."));
        QCOMPARE(h.ui.boxes[4].caption, std::string("Information"));
        const std::string sigs = h.Ctx().AppSettings.SigFolder;
        // The file name is joined directly to SigFolder, so that setting has to end with a
        // separator.
        QVERIFY(ReadFile(prefs).find(sigs + "SIG_nb_default.htm") != std::string::npos);
        // Compares the whole file: the new line joins the account's section and the lines already
        // there stay untouched.
        QCOMPARE(ReadFile(aerc),
                 "[Work]\nsource = imaps://x\nsignature-file = " + sigs + "SIG_nb_default.txt\n");
    }

    void startMinStartsInTheTrayWithoutSplash() {
        AppHarness h;
        h.Configure();
        // Written after Configure and before Start, so that the start reads it from the store.
        h.StoreRef().WriteDWord(kSettingsKey, "StartMin", 1);
        ShowWatcher watcher;
        h.Start();

        QVERIFY(!watcher.Saw(QStringLiteral("LoadingFrm")));
        QVERIFY(watcher.shownWithBusyPointer.isEmpty());
        // A null override cursor means that no busy pointer was left on the application's cursor
        // stack.
        QVERIFY(QApplication::overrideCursor() == nullptr);
        QVERIFY(!h.Window().isVisible());
        QVERIFY(h.Window().Tray().Shown());
        QVERIFY(h.ui.boxes.empty());

        // A single click on the icon brings the window.
        emit h.Window().Tray().clicked();
        QVERIFY(h.Window().isVisible());
    }

    void minimizedSwitchIsRecognised_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("minimized");
        QTest::newRow("none") << QStringList{"nimbrel"} << false;
        QTest::newRow("windows spelling") << QStringList{"nimbrel", "/minimized"} << true;
        QTest::newRow("upper case") << QStringList{"nimbrel", "/MINIMIZED"} << true;
        QTest::newRow("mixed case") << QStringList{"nimbrel", "/Minimized"} << true;
        QTest::newRow("linux spelling") << QStringList{"nimbrel", "--minimized"} << true;
        // The first argument is the program's own name and does not count, even when it is spelled
        // like the switch.
        QTest::newRow("program name only") << QStringList{"/minimized"} << false;
        // The switch has to match as a whole; a shortened form is not accepted.
        QTest::newRow("other switch") << QStringList{"nimbrel", "/min"} << false;
    }
    void minimizedSwitchIsRecognised() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, minimized);
        QCOMPARE(HasMinimizedSwitch(arguments), minimized);
    }

    void minimizedSwitchStillShowsTheSplash() {
        AppHarness h;
        h.Configure();
        ShowWatcher watcher;
        QElapsedTimer elapsed;
        elapsed.start();
        h.Start(true);

        // The splash stays up for at least a second, and Start does not return before that. Unlike
        // StartMin, the switch hides the main window but not the splash.
        QVERIFY(elapsed.elapsed() >= 1000);
        QVERIFY(watcher.Saw(QStringLiteral("LoadingFrm")));
        QVERIFY(watcher.shownWithBusyPointer.contains(QStringLiteral("LoadingFrm")));
        QVERIFY(!h.Window().isVisible());
        QVERIFY(h.Window().Tray().Shown());
        // The splash and its busy pointer are gone once the start is over.
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    void normalStartShowsSplashThenWindow() {
        AppHarness h;
        h.Configure();
        ShowWatcher watcher;
        h.Start();

        // value(0) gives an empty string when nothing was shown, so the comparison fails instead
        // of reading out of range. Position 0 proves that the splash came before the window.
        QCOMPARE(watcher.shown.value(0), QStringLiteral("LoadingFrm"));
        QVERIFY(watcher.Saw(QStringLiteral("MainFrm")));
        QVERIFY(h.Window().isVisible());
        // The icon appears only once the window first goes to the tray.
        QVERIFY(!h.Window().Tray().Shown());
        QCOMPARE(h.Window().windowTitle(), QStringLiteral("Nimbrel v1.00"));
        QVERIFY(h.ui.boxes.empty());
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    void withoutTrayStartMinMinimizesInstead() {
        AppHarness h;
        h.Configure();
        h.StoreRef().WriteDWord(kSettingsKey, "StartMin", 1);
        // Has to be set before Start. Without a tray a hidden window could not be brought back, so
        // it is shown minimized; Qt counts a minimized window as visible, which is why both checks
        // hold.
        h.trayAvailable = false;
        h.Start();

        QVERIFY(h.Window().isVisible());
        QVERIFY(h.Window().isMinimized());
        QVERIFY(!h.Window().Tray().Shown());
    }

    void startupDownloadFollowsSigOnStart_data() {
        QTest::addColumn<int>("sigOnStart");
        QTest::addColumn<int>("downloads");
        QTest::newRow("on") << 1 << 1;
        QTest::newRow("off") << 0 << 0;
    }
    void startupDownloadFollowsSigOnStart() {
        QFETCH(int, sigOnStart);
        QFETCH(int, downloads);
        AppHarness h;
        h.Configure();
        // Starting in the tray skips the splash, so the rows do not wait out its second.
        h.StoreRef().WriteDWord(kSettingsKey, "StartMin", 1);
        h.StoreRef().WriteDWord(kSettingsKey, "SigOnStart", sigOnStart);
        h.Start();

        QCOMPARE(h.http->starts, downloads);
        QCOMPARE(h.Ctx().Requests.StartupDownloadPending, sigOnStart == 1);
        // With SigOnStart off no download was begun, so there is nothing to complete and the row
        // ends here.
        if (downloads == 0)
            return;
        // Its completion makes a signature without the notice.
        h.http->Complete(ReadFile(DataFile("report_pymetar-KEET.TXT")));
        QCOMPARE(h.signatureRuns, 1);
        QVERIFY(h.ui.notices.empty());
        QVERIFY(!h.Ctx().Requests.StartupDownloadPending);
    }

    void delayWaitsAcrossTheCounterWrap_data() {
        QTest::addColumn<quint32>("start");
        QTest::addColumn<int>("wait");
        QTest::newRow("plain") << quint32{1000} << 150;
        // The counter passes 0 after 51 ms of the 150 ms wait. Start plus wait comes to 99 in 32
        // bits, so a plain "now is past the end" comparison would stop at once; elapsed time has
        // to be taken as a 32-bit difference.
        QTest::newRow("wraps during the wait") << quint32{0xFFFFFFFFu - 50} << 150;
        QTest::newRow("zero") << quint32{1000} << 0;
        QTest::newRow("negative") << quint32{1000} << -5;
    }
    void delayWaitsAcrossTheCounterWrap() {
        QFETCH(quint32, start);
        QFETCH(int, wait);
        WrappingClock clock(start);
        bool eventsRan = false;
        // Bound to this test: when no wait ran the events, the call is dropped
        // with the context instead of running later on a finished frame.
        QObject context;
        QTimer::singleShot(0, &context, [&] { eventsRan = true; });
        QElapsedTimer elapsed;
        elapsed.start();
        DelayWithMessages(clock, wait);
        if (wait > 0) {
            // Only the lower bound is checked, because a loaded machine can make the wait longer.
            QVERIFY(elapsed.elapsed() >= wait);
            QVERIFY(eventsRan);
        } else {
            // A wait of zero or less must return without running the event loop, so the queued
            // call is still pending.
            QVERIFY(!eventsRan);
        }
    }

    void sigsFolderThatCannotBeMadeStopsTheRestOfTheSetUp() {
        AppHarness h;
        h.Configure();
        // A plain file under that name makes creating the folder fail whatever rights the user
        // has, which removing permissions would not do for root.
        WriteFile(h.env.AppDir() / "sigs", "a file where the folder belongs");
        h.Start();

        QCOMPARE(h.ui.errors.size(), std::size_t{1});
        QCOMPARE(h.ui.errors[0], "Cannot create " + h.Ctx().AppDir + "sigs");
        QVERIFY(h.Window().isVisible());
        // The start goes on far enough to show the window, but no download begins and the
        // signature submenu stays empty.
        QCOMPARE(h.http->starts, 0);
        QVERIFY(h.Window().Tray().SignatureSubmenu()->actions().isEmpty());
        QCOMPARE(h.Window().findChild<QLabel*>(QStringLiteral("ProgLabel"))->text(),
                 QStringLiteral("Nimbrel v1.00"));
    }

    void minimizedSwitchHoldsWhenTheSigsFolderCannotBeMade() {
        AppHarness h;
        h.Configure();
        WriteFile(h.env.AppDir() / "sigs", "a file where the folder belongs");
        // The same failure with the switch set: the error is reported once, and the program still
        // ends up in the tray with its window hidden.
        h.Start(true);

        QCOMPARE(h.ui.errors.size(), std::size_t{1});
        QVERIFY(!h.Window().isVisible());
        QVERIFY(h.Window().Tray().Shown());
    }
};

QTEST_MAIN(StartupTests)
#include "StartupTest.moc"
