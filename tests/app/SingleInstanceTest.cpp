// One Nimbrel per user, tried with the built program in two real processes.
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "app/SingleInstance.h"
#include "core/Data.h"
#include "platform/SqliteStore.h"
#include "tests/TestSupport.h"
#include "tests/app/AppHarness.h"

using namespace nimbrel;
using namespace nimbrel::test;

namespace {

// An installation of its own for the program under test: configured, in the
// tray, without a start-up download, so it asks nothing and fetches nothing.
class Installation {
  public:
    Installation() {
        const std::filesystem::path root = m_dir.Path();
        for (const char* folder : {"home", "config", "data", "cache", "run", "app/templates"})
            std::filesystem::create_directories(root / folder);
        std::filesystem::permissions(root / "run", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        WriteFile(root / "app" / "templates" / "nb_html.htm", "<p>%WEATHER%</p>\r\n");
        SqliteStore store(root / "config" / "nimbrel" / "registry.sqlite3");
        store.CreateKey(kSettingsKey);
        store.WriteString(kSettingsKey, "CityState", "Portland, Oregon");
        store.WriteDWord(kSettingsKey, "StartMin", 1);
        store.WriteDWord(kSettingsKey, "SigOnStart", 0);
        store.WriteDWord(kSettingsKey, "AutoUpdate", 0);
        store.WriteDWord(kSettingsKey, "LaunchStartUp", 0);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const auto at = [&](const char* name) { return QString::fromStdString((root / name).string()); };
        env.insert("HOME", at("home"));
        env.insert("XDG_CONFIG_HOME", at("config"));
        env.insert("XDG_DATA_HOME", at("data"));
        env.insert("XDG_CACHE_HOME", at("cache"));
        env.insert("XDG_RUNTIME_DIR", at("run"));
        env.insert("NIMBREL_APPDIR", at("app"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        m_env = env;
    }

    // Starts the program and waits until it listens for later starts.
    void StartFirst(QProcess& process, const QProcessEnvironment& extra = {}) {
        Launch(process, extra);
        QVERIFY(process.waitForStarted());
        QVERIFY(WaitFor([&] { return Listening(); }, 15000));
    }

    // Whether a program answers on the guard's socket (a socket file left by
    // a dead one refuses the connection).
    bool Listening() const {
        QLocalSocket socket;
        socket.connectToServer(
            QString::fromStdString((m_dir.Path() / "run" / "nimbrel" / "instance.sock").string()));
        return socket.waitForConnected(200);
    }

    void Launch(QProcess& process, const QProcessEnvironment& extra = {}) {
        QProcessEnvironment env = m_env;
        for (const QString& name : extra.keys())
            env.insert(name, extra.value(name));
        process.setProcessEnvironment(env);
        process.setProgram(QStringLiteral(NIMBREL_APP));
        process.start();
    }

  private:
    TempDir m_dir;
    QProcessEnvironment m_env;
};

void Stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace

class SingleInstanceTests : public QObject {
    Q_OBJECT
  private slots:
    void secondStartBringsTheFirstForwardAndEnds() {
        Installation installation;
        QProcess first;
        installation.StartFirst(first);

        QProcess second;
        installation.Launch(second);
        QVERIFY(second.waitForFinished(15000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);

        // The first is still there and was asked to come forward.
        QByteArray said;
        QVERIFY(WaitFor([&] {
            said += first.readAllStandardError();
            return said.contains("another start asked this one to come forward");
        }));
        QCOMPARE(first.state(), QProcess::Running);
        Stop(first);
    }

    // The later start's activation token travels to the first, so that it
    // can come to the front where the window system asks for one.
    void theLaterStartsTokenReachesTheFirst() {
        Installation installation;
        QProcess first;
        installation.StartFirst(first);
        QProcessEnvironment token;
        token.insert("XDG_ACTIVATION_TOKEN", "kwin-42_token.x");
        QProcess second;
        installation.Launch(second, token);
        QVERIFY(second.waitForFinished(15000));
        QCOMPARE(second.exitCode(), 0);
        QByteArray said;
        QVERIFY(WaitFor([&] {
            said += first.readAllStandardError();
            return said.contains("come forward with an activation token");
        }));
        Stop(first);
    }

    void requestsCarryAValidTokenOrNone() {
        const struct {
            QByteArray line;
            std::optional<QString> token;
        } cases[] = {
            {"come-forward\n", QString()},
            {"come-forward kwin-7\n", QStringLiteral("kwin-7")},
            {"come-forward _TIME1234\n", QStringLiteral("_TIME1234")},
            // A token with a control character or a space is dropped, the
            // request still answered.
            {"come-forward bad\x01token\n", QString()},
            {"come-forward two words\n", QString()},
            {"come-forward " + QByteArray(600, 'a') + "\n", QString()},
            {"come-forwardkwin-7\n", std::nullopt},
            {"come-forward", std::nullopt},
            {"hello\n", std::nullopt},
        };
        for (const auto& c : cases)
            QVERIFY2(ParseComeForward(c.line) == c.token, c.line.constData());
        QCOMPARE(ParseComeForward(ComeForwardRequest(QStringLiteral("kwin-9"))), QStringLiteral("kwin-9"));
        QCOMPARE(ParseComeForward(ComeForwardRequest(QStringLiteral("no good"))), QString());
    }

    // The end of a session sends SIGTERM; Ctrl+C in a terminal SIGINT: the
    // program ends the orderly way, with 0.
    void terminationSignalsEndTheProgramWithZero() {
        for (const int number : {SIGTERM, SIGINT}) {
            Installation installation;
            QProcess program;
            installation.StartFirst(program);
            QVERIFY(kill(static_cast<pid_t>(program.processId()), number) == 0);
            QVERIFY(program.waitForFinished(10000));
            QVERIFY2(program.exitStatus() == QProcess::NormalExit, strsignal(number));
            QCOMPARE(program.exitCode(), 0);
        }
    }

    // The runtime folder is used only when it is this user's alone; anything
    // else falls back to the private cache folder.
    void instanceFolderMustBeTheUsersAlone() {
        enum class Setup { Missing, Private, OpenToOthers, Link, OtherOwner };
        const struct {
            const char* name;
            Setup setup;
            bool used;
        } cases[] = {
            {"created when missing", Setup::Missing, true},
            {"private folder", Setup::Private, true},
            {"open to others", Setup::OpenToOthers, false},
            {"link to a private folder", Setup::Link, false},
            {"owned by another user", Setup::OtherOwner, false},
        };
        const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        for (const auto& c : cases) {
            if (c.setup == Setup::OtherOwner && geteuid() != 0)
                continue; // only root can hand a folder to someone else
            TempDir dir;
            const std::filesystem::path folder = dir.Path() / "nimbrel";
            const auto mode = [](const std::filesystem::path& path, mode_t bits) {
                QCOMPARE(chmod(path.c_str(), bits), 0);
            };
            switch (c.setup) {
            case Setup::Missing:
                break;
            case Setup::Private:
                std::filesystem::create_directory(folder);
                mode(folder, 0700);
                break;
            case Setup::OpenToOthers:
                std::filesystem::create_directory(folder);
                mode(folder, 0777);
                break;
            case Setup::Link:
                std::filesystem::create_directory(dir.Path() / "elsewhere");
                mode(dir.Path() / "elsewhere", 0700);
                std::filesystem::create_directory_symlink(dir.Path() / "elsewhere", folder);
                break;
            case Setup::OtherOwner:
                std::filesystem::create_directory(folder);
                mode(folder, 0700);
                QCOMPARE(chown(folder.c_str(), 65534, 65534), 0);
                break;
            }
            qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(dir.Path().string()));
            const QString chosen = InstanceFolder("/cache/nimbrel");
            const QString expected =
                c.used ? QString::fromStdString(folder.string()) : QStringLiteral("/cache/nimbrel");
            QVERIFY2(chosen == expected, c.name);
            if (c.used) {
                struct stat info {};
                QCOMPARE(stat(folder.c_str(), &info), 0);
                QCOMPARE(info.st_mode & 0777, mode_t{0700});
            }
        }
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
    }

    void aProgramThatDiedLeavesNoGuardBehind() {
        Installation installation;
        QProcess first;
        installation.StartFirst(first);
        first.kill();
        QVERIFY(first.waitForFinished(5000));

        // Lock and socket of the dead process are still there; the next start
        // must take over, so that a start after it finds it answering.
        QVERIFY(!installation.Listening());
        QProcess next;
        installation.StartFirst(next);
        QProcess later;
        installation.Launch(later);
        QVERIFY(later.waitForFinished(15000));
        QCOMPARE(later.exitCode(), 0);
        QCOMPARE(next.state(), QProcess::Running);
        Stop(next);
    }
};

QTEST_MAIN(SingleInstanceTests)
#include "SingleInstanceTest.moc"
