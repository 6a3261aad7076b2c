// The program updater against a server on 127.0.0.1, and the main window's
// answers to its events.
#include <QTest>

#include "app/MainWindow.h"
#include "tests/app/AppHarness.h"
#include "tests/platform_qt/FakeHttpServer.h"

using namespace nimbrel;
using namespace nimbrel::test;

namespace {

// Gives a test a running program whose update address points at a server on this machine. The test
// sets the answer, calls Check() and then looks at the boxes, the status bar, the opened pages and
// the stored date.
struct UpdaterRig {
    explicit UpdaterRig(bool manual = false) : manualCheck(manual) {
        h.Configure();
        h.StoreRef().WriteDWord(kSettingsKey, "SigOnStart", 0);
        h.StoreRef().WriteDWord(kSettingsKey, "StartMin", 1);
        // The port is known only at run time, so the address is put together here, and before
        // Start(), which loads it with the other settings.
        h.StoreRef().WriteString(kSettingsKey, "UpdateInfoAddress",
                                 "http://127.0.0.1:" + std::to_string(server.Port()) + "/nimbrel/update.ini");
        h.Start();
        // Loading the settings counted as today's check; the tests check anew.
        h.Ctx().AppSettings.LastUpdateCheck = "never";
    }

    // Runs one check the way the user or the daily tick starts it.
    void Check() {
        // Taken before the check starts; counting afterwards could already include the new
        // request, and the wait would then never end in success.
        const std::size_t before = server.requests.size();
        if (manualCheck)
            h.Window().CheckForUpdatesClicked();
        else
            h.updater->StartCheck();
        // A request that has arrived is not yet a finished check, so the wait also needs Busy() to
        // be false before a test may look at the results.
        QVERIFY(WaitFor([&] { return server.requests.size() > before && !h.updater->Busy(); }));
    }

    // Members are built in this order and destroyed in reverse, so the server exists before the
    // harness and outlasts it.
    FakeHttpServer server;
    AppHarness h;
    bool manualCheck;
};

// Higher than the running program's version, so a check with this file ends in the Yes/No
// question.
const char* kNewer = "[Nimbrel]\nversion=1.10\nurl=https://velmaro.net/nimbrel/download.html\n";
// Not higher than the running program's version, so a check with this file succeeds and finds
// nothing to offer.
const char* kSame = "[Nimbrel]\nversion=1.0\nurl=https://velmaro.net/nimbrel/download.html\n";

} // namespace

class UpdaterTests : public QObject {
    Q_OBJECT
private slots:
    void versionsCompareAsNumbers_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        // The sign of the comparison as -1, 0 or 1; 99 is a marker of this table for text that is
        // no version number and must give no result at all.
        QTest::addColumn<int>("order");
        QTest::newRow("newer fraction") << QStringLiteral("1.10") << QStringLiteral("1.00") << 1;
        // Versions are decimal numbers, not lists of parts: 1.1 and 1.10 are equal.
        QTest::newRow("trailing zero") << QStringLiteral("1.1") << QStringLiteral("1.10") << 0;
        // For the same reason 1.2 beats 1.10, as 1.20 would; comparing the parts 2 and 10 would
        // give the opposite order.
        QTest::newRow("by number, not by text") << QStringLiteral("1.2") << QStringLiteral("1.10") << 1;
        QTest::newRow("older") << QStringLiteral("0.99") << QStringLiteral("1.00") << -1;
        QTest::newRow("whole number") << QStringLiteral("2") << QStringLiteral("1.99") << 1;
        QTest::newRow("leading zeros") << QStringLiteral("001.00") << QStringLiteral("1") << 0;
        QTest::newRow("blanks") << QStringLiteral(" 1.00 ") << QStringLiteral("1.00") << 0;
        // Trailing letters reject the whole text; the leading 1.1 is not used on its own.
        QTest::newRow("not a number") << QStringLiteral("1.1b") << QStringLiteral("1.00") << 99;
        QTest::newRow("two dots") << QStringLiteral("1.0.1") << QStringLiteral("1.00") << 99;
        QTest::newRow("empty") << QStringLiteral("") << QStringLiteral("1.00") << 99;
    }
    void versionsCompareAsNumbers() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        const std::optional<int> result = CompareVersionNumbers(a.toStdString(), b.toStdString());
        // The marker is handled first, since such a row has no order to compare.
        if (order == 99)
            QVERIFY(!result.has_value());
        else
            QCOMPARE(*result, order);
    }

    void updateInfoIsRead_data() {
        QTest::addColumn<QString>("text");
        // An empty version in a row means that ParseUpdateInfo must return nothing.
        QTest::addColumn<QString>("version");
        QTest::newRow("section") << QStringLiteral("[Nimbrel]\nversion=1.10\nurl=https://x.example/d\n") << QStringLiteral("1.10");
        // Keys before any section header are accepted, and blanks around the equals sign and the
        // carriage return must not end up in the value.
        QTest::newRow("no section, CR LF, blanks") << QStringLiteral("version = 1.20\r\nurl = https://x.example/d\r\n") << QStringLiteral("1.20");
        // Both keys are present and well formed, but under a foreign section they do not count.
        QTest::newRow("other section ignored") << QStringLiteral("[Other]\nversion=9\nurl=https://x.example/o\n") << QStringLiteral("");
        // Version and address are both required; one without the other gives no information.
        QTest::newRow("no url") << QStringLiteral("version=1.10\n") << QStringLiteral("");
        QTest::newRow("version not a number") << QStringLiteral("version=new\nurl=https://x.example/d\n") << QStringLiteral("");
        QTest::newRow("empty") << QStringLiteral("") << QStringLiteral("");
    }
    void updateInfoIsRead() {
        QFETCH(QString, text);
        QFETCH(QString, version);
        const std::optional<UpdateInfo> info = ParseUpdateInfo(text.toStdString());
        if (version.isEmpty()) {
            QVERIFY(!info.has_value());
            return;
        }
        QVERIFY(info.has_value());
        // The version comes back as the text from the file, so 1.10 keeps its final zero.
        QCOMPARE(QString::fromStdString(info->Version), version);
    }

    void onlyHttpsPagesAreOffered_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("secure");
        QTest::newRow("https") << QStringLiteral("https://velmaro.net/nimbrel/") << true;
        QTest::newRow("http") << QStringLiteral("http://velmaro.net/nimbrel/") << false;
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
        // The right scheme is not sufficient: between the second and third slash the host is
        // empty, so the address is refused.
        QTest::newRow("no host") << QStringLiteral("https:///x") << false;
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << false;
    }
    // Checks the address rule on its own, without a server; the "plain http page" row further down
    // shows the same rule stopping a whole check.
    void onlyHttpsPagesAreOffered() {
        QFETCH(QString, url);
        QFETCH(bool, secure);
        QCOMPARE(IsSecureDownloadUrl(url.toStdString()), secure);
    }

    void manualCheckWithoutUpdateSaysSo() {
        UpdaterRig rig(true);
        rig.server.Answer(200, kSame);
        rig.Check();

        QCOMPARE(rig.h.ui.boxes.size(), std::size_t{1});
        QCOMPARE(rig.h.ui.boxes[0].caption, std::string("Information"));
        QCOMPARE(rig.h.ui.boxes[0].text, std::string("You have the latest version .."));
        QCOMPARE(rig.h.ui.boxes[0].icon, MsgIcon::Information);
        QCOMPARE(rig.h.Ctx().AppSettings.LastUpdateCheck, rig.h.clock.Today());

        // The manual flag is spent: a later background check only tells the bar.
        rig.manualCheck = false;
        rig.Check();
        QCOMPARE(rig.h.ui.boxes.size(), std::size_t{1});
        QCOMPARE(rig.h.Window().StatusText(), QStringLiteral("AutoUpdate: No Update available"));
    }

    // A background check stays silent when there is nothing new, but a newer version does raise a
    // box, with the version in its text. Yes then opens the address from the file unchanged.
    void newerVersionAsksAndOpensThePage() {
        UpdaterRig rig;
        rig.server.Answer(200, kNewer);
        rig.h.ui.SetNextAnswer(MsgAnswer::Yes);
        rig.Check();

        QCOMPARE(rig.h.ui.boxes.size(), std::size_t{1});
        QCOMPARE(rig.h.ui.boxes[0].buttons, MsgButtons::YesNo);
        QVERIFY(rig.h.ui.boxes[0].text.find("1.10") != std::string::npos);
        QCOMPARE(rig.h.browserPages, std::vector<std::string>{"https://velmaro.net/nimbrel/download.html"});
        // Dealt with for today: the daily tick does not ask again.
        QCOMPARE(rig.h.Ctx().AppSettings.LastUpdateCheck, rig.h.clock.Today());
    }

    void laterUpgradeOpensNothingAndCountsAsChecked() {
        UpdaterRig rig;
        rig.server.Answer(200, kNewer);
        // Prepared in advance, because the question comes up inside Check().
        rig.h.ui.SetNextAnswer(MsgAnswer::No);
        rig.Check();

        // The page depends on the answer, the date does not: No also uses up today's check.
        QVERIFY(rig.h.browserPages.empty());
        QCOMPARE(rig.h.Ctx().AppSettings.LastUpdateCheck, rig.h.clock.Today());
    }

    // Each row fails at a later stage: the HTTP status, then reading the file, then the address of
    // the download page.
    void failuresGoToTheStatusBarAndLeaveTheDate_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("statusText");
        QTest::newRow("missing file") << 404 << QStringLiteral("") << QStringLiteral("AutoUpdate: Update check failed: HTTP Error #404");
        QTest::newRow("unreadable") << 200 << QStringLiteral("<html>moved</html>")
                                    << QStringLiteral("AutoUpdate: Update check failed: the update information could not be read");
        // No section header is needed for the file to be read, so this row gets as far as the
        // address.
        QTest::newRow("plain http page")
            << 200 << QStringLiteral("version=2.00\nurl=http://velmaro.net/nimbrel/\n")
            << QStringLiteral("AutoUpdate: Update check failed: the download page http://velmaro.net/nimbrel/ is not an https address");
    }
    void failuresGoToTheStatusBarAndLeaveTheDate() {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, statusText);
        UpdaterRig rig;
        rig.server.Answer(status, body.toStdString());
        rig.Check();

        QCOMPARE(rig.h.Window().StatusText(), statusText);
        // A background failure must not interrupt the user, so the status bar text is its only
        // visible sign.
        QVERIFY(rig.h.ui.boxes.empty());
        QVERIFY(rig.h.browserPages.empty());
        QCOMPARE(rig.h.Ctx().AppSettings.LastUpdateCheck, std::string("never"));
    }

    void manualCheckFailureIsABox() {
        UpdaterRig rig(true);
        rig.server.Answer(404, "");
        rig.Check();
        // The same 404 that a background check leaves to the status bar needs exactly one box
        // here, because the user asked for the check.
        QCOMPARE(rig.h.ui.boxes.size(), std::size_t{1});
        QCOMPARE(rig.h.ui.boxes[0].caption, std::string("Error"));
        QCOMPARE(rig.h.ui.boxes[0].text, std::string("Update check failed: HTTP Error #404"));
    }

    void autoCheckRunsOnceAfterItsDelay() {
        FakeHttpServer server;
        server.Answer(200, kSame);
        AppHarness h;
        h.Configure();
        h.StoreRef().WriteDWord(kSettingsKey, "SigOnStart", 0);
        h.StoreRef().WriteDWord(kSettingsKey, "StartMin", 1);
        h.StoreRef().WriteString(kSettingsKey, "UpdateInfoAddress",
                                 "http://127.0.0.1:" + std::to_string(server.Port()) + "/update.ini");
        // Must be set before Start(), where the automatic check gets its delay; 200 ms is long
        // enough to observe that nothing is sent at first.
        h.updaterLimits.AutoCheckDelay = std::chrono::milliseconds(200);
        h.Start();
        // ApplySettings handed AutoUpdate (on by default) to the updater.
        QVERIFY(h.updater->AutoCheck());
        QVERIFY(server.requests.empty());
        // Waits for the timer as well as the answer, as no one calls StartCheck() here. Exactly
        // one request is demanded, not at least one.
        QVERIFY(WaitFor([&] { return server.requests.size() == 1 && !h.updater->Busy(); }));
        QCOMPARE(server.requests[0].target, std::string("/update.ini"));

        // Applying the settings again does not make a second start-up check.
        h.Window().ApplySettings();
        // A second check would be due 200 ms after the settings were applied; 600 ms leaves room
        // for it to appear.
        QTest::qWait(600);
        QCOMPARE(server.requests.size(), std::size_t{1});
    }

    void autoCheckSwitchedOffBeforeItsTimeChecksNothing() {
        FakeHttpServer server;
        server.Answer(200, kSame);
        AppHarness h;
        h.Configure();
        h.StoreRef().WriteDWord(kSettingsKey, "SigOnStart", 0);
        h.StoreRef().WriteDWord(kSettingsKey, "StartMin", 1);
        h.StoreRef().WriteString(kSettingsKey, "UpdateInfoAddress",
                                 "http://127.0.0.1:" + std::to_string(server.Port()) + "/update.ini");
        h.updaterLimits.AutoCheckDelay = std::chrono::milliseconds(200);
        h.Start();
        // Comes directly after Start(), with no event loop run in between by the test, so the 200
        // ms delay is still open.
        h.updater->SetAutoCheck(false);
        QTest::qWait(600);
        // An empty list after three times the delay shows that the pending check was dropped, not
        // just postponed by a little.
        QVERIFY(server.requests.empty());
    }
};

// The slots run in the order of their declaration, and each builds its own server and harness, so
// no state passes from one test to the next.
QTEST_MAIN(UpdaterTests)
#include "app_updater_tests.moc"
