// The program updater against a server on 127.0.0.1, and the main window's
// answers to its events.
#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QTest>
#include <chrono>
#include <functional>
#include <optional>

#include "app/MainWindow.h"
#include "app/TrayIcon.h"
#include "tests/app/AppHarness.h"
#include "tests/platform_qt/FakeHttpServer.h"

using namespace nimbrel;
using namespace nimbrel::test;

namespace {

// What a test changes of the program the rig starts.
struct UpdaterRigOptions {
    bool manual = false; // Check() clicks the menu item instead of a background check
    // The rig replaces AutoCheckDelay in here with the next field or the harness's value, so a
    // delay set in limits has no effect; the other limits are taken as given.
    QtUpdaterLimits limits;
    // The automatic check's delay; by default the harness's, far beyond a test.
    std::optional<std::chrono::milliseconds> autoCheckDelay;
    bool updateCheck = true; // false: a build without the update check
    // Runs on the store before the start.
    std::function<void(Store&)> stored;
};

// Lets the two-argument constructor delegate to the one that takes options. With autoCheckDelay
// left empty, the harness's long delay stays in force and no automatic check mixes with the one a
// test starts.
UpdaterRigOptions ManualOrNot(bool manual, QtUpdaterLimits limits) {
    UpdaterRigOptions options;
    options.manual = manual;
    options.limits = limits;
    return options;
}

UpdaterRigOptions AutoCheckAfter(std::chrono::milliseconds delay) {
    UpdaterRigOptions options;
    options.autoCheckDelay = delay;
    return options;
}

// A started program whose update address points at a local server. A test sets the server's answer
// after construction, then calls Check() or waits for the automatic check.
struct UpdaterRig {
    explicit UpdaterRig(bool manual = false, QtUpdaterLimits limits = {})
        : UpdaterRig(ManualOrNot(manual, limits)) {}
    // Everything the program reads at its start, such as the stored settings, the limits and the
    // update switch, has to be in the harness before h.Start().
    explicit UpdaterRig(UpdaterRigOptions options) : manualCheck(options.manual) {
        h.Configure();
        h.StoreRef().WriteDWord(kSettingsKey, "SigOnStart", 0);
        h.StoreRef().WriteDWord(kSettingsKey, "StartMin", 1);
        // The port is known only at run time, so the address is put together here rather than
        // being a constant.
        h.StoreRef().WriteString(kSettingsKey, "UpdateInfoAddress",
                                 "http://127.0.0.1:" + std::to_string(server.Port()) + "/update.ini");
        // Runs after the rig's own writes, so a test can also replace one of those values.
        if (options.stored)
            options.stored(h.StoreRef());
        // Reads the harness's delay before the next line overwrites h.updaterLimits. With
        // AutoCheckAfter(200 ms) the result is 200 ms; with no value it is what the harness had.
        options.limits.AutoCheckDelay = options.autoCheckDelay.value_or(h.updaterLimits.AutoCheckDelay);
        h.updaterLimits = options.limits;
        h.updateCheck = options.updateCheck;
        h.Start();
        // Loading the settings counted as today's check; the tests check anew.
        h.Ctx().AppSettings.LastUpdateCheck = "never";
    }

    // Runs one check the way the user or the daily tick starts it.
    void Check() {
        // Counted anew for each call, so that a second check on the same rig waits for a second
        // request: with one already recorded, the wait ends at two.
        const std::size_t before = server.requests.size();
        if (manualCheck)
            h.Window().CheckForUpdatesClicked();
        else
            h.updater->StartCheck();
        // A recorded request only shows that the check has begun. Waiting for Busy() to turn false
        // as well keeps the tests from looking at boxes and the status bar too early.
        QVERIFY(WaitFor([&] { return server.requests.size() > before && !h.updater->Busy(); }));
    }

    // Declared before the harness, so its port exists when the constructor body runs, and it is
    // destroyed after the program that talks to it.
    FakeHttpServer server;
    AppHarness h;
    bool manualCheck;
};

// The version has to stay above the one the program under test carries, or the tests that expect a
// question get none.
const char* kNewer = "[Nimbrel]\nversion=1.10\nurl=https://velmaro.net/nimbrel/download.html\n";
const char* kSame = "[Nimbrel]\nversion=1.0\nurl=https://velmaro.net/nimbrel/download.html\n";

} // namespace

// Each test builds its own rig, so requests, boxes and settings do not carry over from one test or
// data row to the next.
class UpdaterTests : public QObject {
    Q_OBJECT
  private slots:
    void manualCheckWithoutUpdateSaysSo() {
        UpdaterRig rig(true);
        rig.server.Answer(200, kSame);
        rig.Check();

        QCOMPARE(rig.h.ui.boxes.size(), std::size_t{1});
        QCOMPARE(rig.h.ui.boxes[0].caption, std::string("Information"));
        QCOMPARE(rig.h.ui.boxes[0].text, std::string("You have the latest version .."));
        QCOMPARE(rig.h.ui.boxes[0].icon, MsgIcon::Information);
        // The rig set this to "never" after the start, so today's date can only come from the
        // check itself.
        QCOMPARE(rig.h.Ctx().AppSettings.LastUpdateCheck, rig.h.clock.Today());

        // The manual flag is spent: a later background check only tells the bar.
        rig.manualCheck = false;
        rig.Check();
        QCOMPARE(rig.h.ui.boxes.size(), std::size_t{1});
        QCOMPARE(rig.h.Window().StatusText(), QStringLiteral("AutoUpdate: No Update available"));
    }

    void newerVersionAsksAndOpensThePage() {
        UpdaterRig rig;
        rig.server.Answer(200, kNewer);
        // Set before Check(), because the question comes up while the check is still being waited
        // for.
        rig.h.ui.SetNextAnswer(MsgAnswer::Yes);
        rig.Check();

        QCOMPARE(rig.h.ui.boxes.size(), std::size_t{1});
        QCOMPARE(rig.h.ui.boxes[0].buttons, MsgButtons::YesNo);
        QVERIFY(rig.h.ui.boxes[0].text.find("1.10") != std::string::npos);
        QCOMPARE(rig.h.browserPages, std::vector<std::string>{"https://velmaro.net/nimbrel/download.html"});
        // Dealt with for today: the daily tick does not ask again.
        QCOMPARE(rig.h.Ctx().AppSettings.LastUpdateCheck, rig.h.clock.Today());
    }

    // Declining is an answer too: the date is stamped just as after Yes, and only the browser page
    // is left out.
    void laterUpgradeOpensNothingAndCountsAsChecked() {
        UpdaterRig rig;
        rig.server.Answer(200, kNewer);
        rig.h.ui.SetNextAnswer(MsgAnswer::No);
        rig.Check();

        QVERIFY(rig.h.browserPages.empty());
        QCOMPARE(rig.h.Ctx().AppSettings.LastUpdateCheck, rig.h.clock.Today());
    }

    void failuresGoToTheStatusBarAndLeaveTheDate_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("statusText");
        QTest::newRow("missing file") << 404 << QStringLiteral("")
                                      << QStringLiteral("AutoUpdate: Update check failed: HTTP Error #404");
        QTest::newRow("unreadable")
            << 200 << QStringLiteral("<html>moved</html>")
            << QStringLiteral("AutoUpdate: Update check failed: the update information could not be read");
        // The version is high enough for an update, so the address alone is the reason for the
        // refusal. The body has no [Nimbrel] line, and still its url is read.
        QTest::newRow("plain http page")
            << 200 << QStringLiteral("version=2.00\nurl=http://velmaro.net/nimbrel/\n")
            << QStringLiteral("AutoUpdate: Update check failed: the download page "
                              "http://velmaro.net/nimbrel/ is not an https address");
    }
    void failuresGoToTheStatusBarAndLeaveTheDate() {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, statusText);
        UpdaterRig rig;
        rig.server.Answer(status, body.toStdString());
        rig.Check();

        QCOMPARE(rig.h.Window().StatusText(), statusText);
        QVERIFY(rig.h.ui.boxes.empty());
        QVERIFY(rig.h.browserPages.empty());
        // A failed check does not use up the day: the value the rig set is still there.
        QCOMPARE(rig.h.Ctx().AppSettings.LastUpdateCheck, std::string("never"));
    }

    // The file is small and quick, whatever the server does.
    void fileSizeAndAnswerTimeAreLimited_data() {
        QTest::addColumn<int>("behaviour");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<QString>("statusText");
        const auto respond = static_cast<int>(Behaviour::Respond);
        // Exactly 65536 bytes are still accepted; the next row has one more and is refused.
        QTest::newRow("64 KiB") << respond << 64 * 1024 << QStringLiteral("AutoUpdate: No Update available");
        QTest::newRow("over 64 KiB")
            << respond << 64 * 1024 + 1
            << QStringLiteral("AutoUpdate: Update check failed: the update information is too large");
        // This body has no end, so the limit has to act during the download, not on a finished
        // file. Zero bytes means that no filling is added.
        QTest::newRow("endless")
            << static_cast<int>(Behaviour::StreamEndlessly) << 0
            << QStringLiteral("AutoUpdate: Update check failed: the update information is too large");
        QTest::newRow("silent") << static_cast<int>(Behaviour::NoAnswer) << 0
                                << QStringLiteral(
                                       "AutoUpdate: Update check failed: no answer from the update server");
        QTest::newRow("stalling")
            << static_cast<int>(Behaviour::StallAfterHeaders) << 0
            << QStringLiteral(
                   "AutoUpdate: Update check failed: the connection to the update server was lost");
    }
    void fileSizeAndAnswerTimeAreLimited() {
        QFETCH(int, behaviour);
        QFETCH(int, bytes);
        QFETCH(QString, statusText);
        QtUpdaterLimits limits;
        // Kept short because the silent server row has to run into this limit before the test can
        // go on.
        limits.AnswerTimeout = std::chrono::milliseconds(800);
        UpdaterRig rig(false, limits);
        std::string body(kSame);
        // Comment lines fill the file up to its size.
        const auto size = static_cast<std::size_t>(bytes);
        // Each round adds a line of at most 80 bytes, its newline included, and never more than is
        // lacking. kSame has 68 bytes, so 65536 takes 818 full lines and a last one of 27
        // semicolons and a newline. At least one byte is lacking in each round, so the subtraction
        // cannot wrap.
        while (body.size() < size)
            body += std::string(std::min<std::size_t>(80, size - body.size()) - 1, ';') + "\n";
        rig.server.Behave(static_cast<Behaviour>(behaviour), 200, body);
        rig.Check();
        QCOMPARE(rig.h.Window().StatusText(), statusText);
    }

    // The same 404 that a background check puts in the status bar; here it comes as a box, without
    // the "AutoUpdate: " in front.
    void manualCheckFailureIsABox() {
        UpdaterRig rig(true);
        rig.server.Answer(404, "");
        rig.Check();
        QCOMPARE(rig.h.ui.boxes.size(), std::size_t{1});
        QCOMPARE(rig.h.ui.boxes[0].caption, std::string("Error"));
        QCOMPARE(rig.h.ui.boxes[0].text, std::string("Update check failed: HTTP Error #404"));
    }

    void autoCheckRunsOnceAfterItsDelay() {
        UpdaterRig rig(AutoCheckAfter(std::chrono::milliseconds(200)));
        FakeHttpServer& server = rig.server;
        AppHarness& h = rig.h;
        server.Answer(200, kSame);
        // ApplySettings handed AutoUpdate (on by default) to the updater.
        QVERIFY(h.updater->AutoCheck());
        QVERIFY(server.requests.empty());
        // The count must be exactly one, and nobody calls StartCheck() here, so the request comes
        // from the delay running out.
        QVERIFY(WaitFor([&] { return server.requests.size() == 1 && !h.updater->Busy(); }));
        QCOMPARE(server.requests[0].target, std::string("/update.ini"));

        // Applying the settings again does not make a second start-up check.
        h.Window().ApplySettings();
        // Three times the delay, so a check scheduled anew by ApplySettings() would have reached
        // the server by now.
        QTest::qWait(600);
        QCOMPARE(server.requests.size(), std::size_t{1});
    }

    void autoCheckSwitchedOffBeforeItsTimeChecksNothing() {
        UpdaterRig rig(AutoCheckAfter(std::chrono::milliseconds(200)));
        FakeHttpServer& server = rig.server;
        AppHarness& h = rig.h;
        server.Answer(200, kSame);
        // The delay is already running at this point, so switching off has to stop a pending
        // check, not just prevent a later one.
        h.updater->SetAutoCheck(false);
        QTest::qWait(600);
        QVERIFY(server.requests.empty());
    }

    // A distribution's package: no check of its own, and nothing offers one;
    // the stored AutoUpdate goes back to the store as it was.
    void buildWithoutUpdateCheckOffersAndAsksNothing() {
        UpdaterRigOptions withoutCheck;
        withoutCheck.updateCheck = false;
        // Stored as on, so that the last line of the test can tell a kept value from one cleared
        // because the option is hidden.
        withoutCheck.stored = [](Store& s) { s.WriteDWord(kSettingsKey, "AutoUpdate", 1); };
        UpdaterRig rig(withoutCheck);
        FakeHttpServer& server = rig.server;
        AppHarness& h = rig.h;
        // A newer version is on offer, so a check that did run would show up as a request and a
        // box.
        server.Answer(200, kNewer);
        QVERIFY(!h.Window().HasUpdateCheck());
        auto* item =
            h.Window().Tray().PopupMenu()->findChild<QAction*>(QStringLiteral("Checkforprogramupdates1"));
        QVERIFY(item && !item->isVisible());
        // Called directly, since the hidden item cannot be clicked: the handler itself must do
        // nothing.
        h.Window().CheckForUpdatesClicked();
        QTest::qWait(300);
        QVERIFY(server.requests.empty());
        QVERIFY(h.ui.boxes.empty());

        SettingsDialog dialog(h.Ctx(), h.Window(), &h.Window());
        auto* option = dialog.findChild<QCheckBox*>(QStringLiteral("AutoUpdateChk"));
        // The dialog is never shown, so isVisible() would be false in either build. isHidden() is
        // true only for a widget hidden on its own account.
        QVERIFY(option && option->isHidden());
        QVERIFY(dialog.Form().AutoUpdate);
    }

    // The counterpart of the test above. It needs no server, as the harness's delay keeps the
    // automatic check from running.
    void buildWithUpdateCheckOffersIt() {
        AppHarness h;
        h.Configure();
        h.StoreRef().WriteDWord(kSettingsKey, "SigOnStart", 0);
        h.Start();
        auto* item =
            h.Window().Tray().PopupMenu()->findChild<QAction*>(QStringLiteral("Checkforprogramupdates1"));
        QVERIFY(item && item->isVisible());
        SettingsDialog dialog(h.Ctx(), h.Window(), &h.Window());
        auto* option = dialog.findChild<QCheckBox*>(QStringLiteral("AutoUpdateChk"));
        QVERIFY(option && !option->isHidden());
    }
};

QTEST_MAIN(UpdaterTests)
#include "UpdaterTest.moc"
