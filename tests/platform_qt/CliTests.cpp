/*
 * These tests run the command-line program as a child process against an HTTP server living in the
 * test process, then check its exit code, its two output streams and the files it leaves. Settings
 * and server behaviour have to be in place before StartCli, because the child reads them on its
 * own. After that the wait helpers turn the event loop, without which the server could not answer,
 * and gather the child's output in out and err.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <csignal>
#include <filesystem>
#include <string>

#include "tests/platform_qt/DownloadFixture.h"

namespace nimbrel::test {
namespace {
namespace fs = std::filesystem;

// nimbrel-cli as a separate process, inside the test's isolated folders and
// store, talking to the server of this process.
class CliDownloadTest : public DownloadFixture {
  protected:
    CliDownloadTest() {
        const fs::path templates = h.AppDirPath() / "templates";
        WriteFile(templates / "nb_text.txt", "%WEATHER%\r\n");
        WriteFile(templates / "nb_rtf.rtf", "{\\rtf1 %WEATHER%}\r\n");
    }

    void StartCli(const QStringList& args) {
        cli.setProgram(QString::fromUtf8(NIMBREL_CLI));
        cli.setArguments(args);
        cli.start();
        ASSERT_TRUE(cli.waitForStarted(5000));
    }
    // Waits with the event loop running, so the server can answer.
    int WaitForExit() {
        // A timeout is recorded without leaving the function, so what the child printed is still
        // collected for the failure message.
        EXPECT_TRUE(WaitUntil([&] { return cli.state() == QProcess::NotRunning; }, std::chrono::seconds(20)));
        // Appends, because WaitForOutput may already have drained part of the stream and a read
        // returns just what is new.
        out += cli.readAllStandardOutput().toStdString();
        err += cli.readAllStandardError().toStdString();
        // Death by a signal counts as a crash in QProcess and gives -1, so the signal tests can
        // tell a handled SIGTERM or SIGINT from a fatal one.
        return cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    }
    // Searches all output so far, so a text split over two reads is found, and so is one that
    // arrived during an earlier wait.
    bool WaitForOutput(const std::string& text) {
        return WaitUntil(
            [&] {
                out += cli.readAllStandardOutput().toStdString();
                return out.find(text) != std::string::npos;
            },
            std::chrono::seconds(20));
    }

    // Destroyed before the server in the base class; QProcess kills a child that is still running
    // then.
    QProcess cli;
    std::string out;
    std::string err;
};

TEST_F(CliDownloadTest, FetchPrintsTheOutcomeAndExitsZeroWhenComplete) {
    server.Answer(200, keet);
    StartCli({"fetch"});
    EXPECT_EQ(WaitForExit(), 0) << err;
    // Searching backwards from position 0 can match only at the start; the time that follows
    // varies from run to run.
    EXPECT_EQ(out.rfind("Weather Successfully downloaded 668 bytes at:", 0), 0u) << out;
    EXPECT_EQ(ReadFile(ReportFile()), keet);
    EXPECT_FALSE(fs::exists(h.AppDirPath() / "sigs" / "SIG_nb_html.htm"));
}

TEST_F(CliDownloadTest, FetchSignMakesTheSignature) {
    server.Answer(200, keet);
    StartCli({"fetch", "--sign"});
    EXPECT_EQ(WaitForExit(), 0) << err;
    EXPECT_NE(out.find("New Sig Created!"), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(h.AppDirPath() / "sigs" / "SIG_nb_html.htm"));
}

TEST_F(CliDownloadTest, FetchFailureGoesToStderrWithExitOne) {
    server.Answer(404, "");
    StartCli({"fetch"});
    EXPECT_EQ(WaitForExit(), 1);
    EXPECT_EQ(err, "HTTP Error #404: Document not found\n");
    EXPECT_TRUE(out.empty()) << out;
}

TEST_F(CliDownloadTest, FetchOfADrippingServerEndsAtTheDeadline) {
    // ShortLimits applies to the in-process client, so the child gets its shorter deadline through
    // the store.
    h.store.WriteDWord(kSettingsKey, "DownloadDeadline", 3);
    server.Behave(Behaviour::Drip);
    server.DripEvery(std::chrono::seconds(1));
    const auto start = std::chrono::steady_clock::now();
    StartCli({"fetch"});
    EXPECT_EQ(WaitForExit(), 1);
    const auto took = std::chrono::steady_clock::now() - start;
    // Qt's coarse timers may fire up to 5% early.
    EXPECT_GE(took, std::chrono::milliseconds(2800));
    EXPECT_LT(took, std::chrono::seconds(10));
    EXPECT_EQ(err, "Connection Lost\n");
}

TEST_F(CliDownloadTest, FetchOfGarbageKeepsTheStoredReportByteForByte) {
    WriteFile(ReportFile(), keet);
    // The length is given because the body starts with a zero byte, at which a plain C string
    // would end.
    server.Answer(200, std::string("\0\x89PNG\r\n\x1A\n\xFF\xD8\xFF\xE0", 13));
    StartCli({"fetch", "--sign"});
    EXPECT_EQ(WaitForExit(), 1);
    EXPECT_EQ(err, "The weather service sent no weather report\n");
    EXPECT_EQ(ReadFile(ReportFile()), keet);
    EXPECT_FALSE(fs::exists(h.AppDirPath() / "sigs" / "SIG_nb_html.htm"));
}

TEST_F(CliDownloadTest, FetchRejectsUnknownArguments) {
    StartCli({"fetch", "--now"});
    EXPECT_EQ(WaitForExit(), 2);
    EXPECT_TRUE(server.requests.empty());
}

TEST_F(CliDownloadTest, RunDoesTheStartupDownloadAndEndsCleanlyOnSigterm) {
    server.Answer(200, keet);
    StartCli({"run"});
    ASSERT_TRUE(WaitForOutput("Auto Weather:True Interval:10 minute(s) Next update:10 minute(s)")) << out;
    ASSERT_TRUE(WaitForOutput("Weather Successfully downloaded 668 bytes at:")) << out;
    // The file appears after the download message, so terminating earlier could cut the signature
    // off.
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(h.AppDirPath() / "sigs" / "SIG_nb_html.htm"); }));
    cli.terminate(); // SIGTERM
    EXPECT_EQ(WaitForExit(), 0) << err;
    EXPECT_EQ(out.find("New Sig Created!"), std::string::npos)
        << "the start-up signature comes without the notice";
}

TEST_F(CliDownloadTest, RunEndsCleanlyOnSigint) {
    h.store.WriteDWord(kSettingsKey, "SigOnStart", 0);
    StartCli({"run"});
    ASSERT_TRUE(WaitForOutput("Auto Weather:True"));
    // QProcess::terminate sends SIGTERM, so SIGINT has to go to the process id directly.
    ASSERT_EQ(::kill(static_cast<pid_t>(cli.processId()), SIGINT), 0);
    EXPECT_EQ(WaitForExit(), 0) << err;
    EXPECT_TRUE(server.requests.empty());
}

} // namespace
} // namespace nimbrel::test
