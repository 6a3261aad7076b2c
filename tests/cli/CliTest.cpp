/*
 * Runs the command-line program as a real child process against a fake HTTP server that lives in
 * the test process, then checks the exit code, both output streams, the files on disk and the
 * requests the server saw. A test first sets the server's answer and the stored settings, then
 * starts the child, then waits with the event loop turning, because the server can answer only
 * while this process handles events. Text read from the child gathers in two strings that are not
 * cleared between runs, so a test that starts the child twice clears what it wants to compare
 * afresh.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <csignal>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <unistd.h>

#include "tests/platform_qt/DownloadFixture.h"

namespace nimbrel::test {
namespace {
namespace fs = std::filesystem;

// nimbrel-cli as a separate process, inside the test's isolated folders and
// store, talking to the server of this process.
class CliDownloadTest : public DownloadFixture {
  protected:
    // A template gives a signature named after it in the sigs folder: nb_text.txt becomes
    // SIG_nb_text.txt and nb_rtf.rtf becomes SIG_nb_rtf.rtf. The tests look for those names.
    CliDownloadTest() {
        const fs::path templates = h.AppDirPath() / "templates";
        WriteFile(templates / "nb_text.txt", "%WEATHER%\r\n");
        WriteFile(templates / "nb_rtf.rtf", "{\\rtf1 %WEATHER%}\r\n");
    }

    // One QProcess serves all starts of a test, so the former child must have ended before this is
    // called again. A failed ASSERT leaves only this helper; the calling test goes on to its wait.
    void StartCli(const QStringList& args) {
        cli.setProgram(QString::fromUtf8(NIMBREL_CLI));
        cli.setArguments(args);
        cli.start();
        ASSERT_TRUE(cli.waitForStarted(5000));
    }
    // Waits with the event loop running, so the server can answer.
    int WaitForExit() {
        EXPECT_TRUE(WaitUntil([&] { return cli.state() == QProcess::NotRunning; }, std::chrono::seconds(20)));
        // Appended to what WaitForOutput already took from the pipe, so the strings hold the whole
        // output of the run.
        out += cli.readAllStandardOutput().toStdString();
        err += cli.readAllStandardError().toStdString();
        // The exit code means something only after a normal exit. A child killed by a signal gives
        // -1, which cannot be taken for the 0, 1 or 2 the tests expect.
        return cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    }
    // Looks only at standard output. Each chunk is appended before the search over the whole text,
    // so a line split over two reads still matches, and one that came in during an earlier wait is
    // found at once.
    bool WaitForOutput(const std::string& text) {
        return WaitUntil(
            [&] {
                out += cli.readAllStandardOutput().toStdString();
                return out.find(text) != std::string::npos;
            },
            std::chrono::seconds(20));
    }

    // Destroying a QProcess kills a child that still runs, so a test that stops early leaves no
    // process behind. As a member of the derived class it goes before the server and the folders
    // of the base.
    QProcess cli;
    std::string out;
    std::string err;
};

TEST_F(CliDownloadTest, FetchPrintsTheOutcomeAndExitsZeroWhenComplete) {
    server.Answer(200, keet);
    StartCli({"fetch"});
    EXPECT_EQ(WaitForExit(), 0) << err;
    // rfind with position 0 can match only at the very start, so the status must be the first
    // thing printed. The number in it is the size of the body served.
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

// A signature folder that cannot take the signatures: a file in its place,
// a missing one, a read-only one (which does not stop root). The old
// default signature stays, and no success is told.
TEST_F(CliDownloadTest, FetchSignThatCannotWriteNamesTheFilesAndExitsOne) {
    const fs::path root = h.env.Root();
    WriteFile(root / "plainfile", "not a folder");
    fs::create_directories(root / "readonly");
    // Has to be written while the folder still accepts files; the write permission is taken away
    // further down.
    WriteFile(root / "readonly" / "SIG_nb_default.txt", "old weather\n");
    struct Case {
        const char* name;
        fs::path folder;
    };
    std::vector<Case> cases{{"file", root / "plainfile"}, {"missing", root / "absent"}};
    if (::geteuid() != 0)
        cases.push_back({"read-only", root / "readonly"});
    fs::permissions(root / "readonly", fs::perms::owner_read | fs::perms::owner_exec);
    for (const Case& c : cases) {
        // The child reads the store when it starts, so changing the folder here is enough for the
        // next run.
        h.store.WriteString(kSettingsKey, "SigFolder", c.folder.string() + "/");
        server.Answer(200, keet);
        // Without this, messages of the case before would count for this one.
        out.clear();
        err.clear();
        StartCli({"fetch", "--sign"});
        EXPECT_EQ(WaitForExit(), 1) << c.name << ": " << err;
        EXPECT_EQ(out.find("New Sig Created!"), std::string::npos) << c.name << ": " << out;
        for (const char* file : {"SIG_nb_text.txt", "SIG_nb_default.txt"})
            EXPECT_NE(err.find("Not written: " + (c.folder / file).string() + "\n"), std::string::npos)
                << c.name << ": " << err;
    }
    // Gives the write permission back, since the file inside could not be deleted without it. The
    // loop holds no ASSERT of its own, so a failed case still gets here.
    fs::permissions(root / "readonly", fs::perms::owner_all);
    EXPECT_EQ(ReadFile(root / "readonly" / "SIG_nb_default.txt"), "old weather\n");
}

// What the download printed could not be written: a failure, whatever the
// download did.
TEST_F(CliDownloadTest, FetchAndRunIntoAFullOutputAreWriteErrors) {
    server.Answer(200, keet);
    // On Linux each write to /dev/full fails with "no space left". The redirection stays with the
    // QProcess, so it also holds for the second start below.
    cli.setStandardOutputFile("/dev/full");
    StartCli({"fetch"});
    EXPECT_EQ(WaitForExit(), 1);
    EXPECT_EQ(err, "write error: No space left on device\n");

    err.clear();
    StartCli({"run"});
    // Standard output cannot be watched here, so the signature file is the sign that the download
    // is through. It also shows that the failed write does not stop a running program; the failure
    // shows in the exit code after SIGTERM.
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(h.AppDirPath() / "sigs" / "SIG_nb_html.htm"); }));
    cli.terminate();
    EXPECT_EQ(WaitForExit(), 1);
    EXPECT_EQ(err, "write error: No space left on device\n");
}

TEST_F(CliDownloadTest, FetchFailureGoesToStderrWithExitOne) {
    server.Answer(404, "");
    StartCli({"fetch"});
    EXPECT_EQ(WaitForExit(), 1);
    // Compared whole, so nothing else may appear on standard error.
    EXPECT_EQ(err, "HTTP Error #404: Document not found\n");
    EXPECT_TRUE(out.empty()) << out;
}

TEST_F(CliDownloadTest, FetchOfADrippingServerEndsAtTheDeadline) {
    // The server sends a little each second, which is well within three seconds. A limit on
    // silence alone would therefore not end the download; a limit on its whole length does.
    h.store.WriteDWord(kSettingsKey, "DownloadDeadline", 3);
    server.Behave(Behaviour::Drip);
    server.DripEvery(std::chrono::seconds(1));
    const auto start = std::chrono::steady_clock::now();
    StartCli({"fetch"});
    EXPECT_EQ(WaitForExit(), 1);
    const auto took = std::chrono::steady_clock::now() - start;
    // Qt's coarse timers may fire up to 5% early.
    EXPECT_GE(took, std::chrono::milliseconds(2800));
    // Well below the 20 seconds WaitForExit allows, so an end by that limit cannot pass for the
    // deadline.
    EXPECT_LT(took, std::chrono::seconds(10));
    EXPECT_EQ(err, "Connection Lost\n");
}

// The raw folder serving the observation that the decoded folder served
// before: the same signature, and fetch names the source.
TEST_F(CliDownloadTest, FetchFromTheRawFolderSignsAsTheDecodedFolderDoesAndNamesIt) {
    server.Answer(200, keet);
    StartCli({"fetch", "--sign"});
    ASSERT_EQ(WaitForExit(), 0) << err;
    EXPECT_NE(out.find("\nSource: decoded folder\n"), std::string::npos) << out;
    const fs::path textSignature = h.AppDirPath() / "sigs" / "SIG_nb_text.txt";
    const std::string fromDecoded = ReadFile(textSignature);
    // With the file gone, the later read can see only what the second fetch wrote.
    fs::remove(textSignature);

    const std::string raw =
        "2010/01/17 11:53\nKEET 171153Z AUTO 21008G15KT 180V260 3SM -RA BR OVC008 11/09 A2961 "
        "RMK AO2 RAB30 SLP027 P0001 60003 70059 T01060094 10150 20106 53011\n";
    // The failing decoded folder is what makes fetch go on to the raw folder.
    server.AnswerAt(FakeHttpServer::kDecodedPath, 404, "");
    server.AnswerAt(FakeHttpServer::kRawPath, 200, raw);
    out.clear();
    StartCli({"fetch", "--sign"});
    ASSERT_EQ(WaitForExit(), 0) << err;
    const std::string status = "Weather Successfully downloaded " + std::to_string(raw.size()) + " bytes at:";
    // The newline in front means that something is printed before the status here, unlike in a
    // plain fetch, where the status opens the output.
    EXPECT_NE(out.find("\n" + status), std::string::npos) << out;
    EXPECT_NE(out.find("\nSource: raw folder\n"), std::string::npos) << out;
    EXPECT_EQ(ReadFile(textSignature), fromDecoded);
}

TEST_F(CliDownloadTest, FetchWithEverySourceDownKeepsTheReport) {
    // An earlier report must be there, or the test could not tell a kept report from one never
    // written.
    WriteFile(ReportFile(), keet);
    // Each source fails in a different way, so the message shows which failure is told: the 503 of
    // the decoded folder, not the 404 of the raw folder or the empty answer that came last.
    server.AnswerAt(FakeHttpServer::kDecodedPath, 503, "");
    server.AnswerAt(FakeHttpServer::kRawPath, 404, "");
    server.AnswerAt(FakeHttpServer::kAviationPath, 200, "");
    StartCli({"fetch", "--sign"});
    EXPECT_EQ(WaitForExit(), 1);
    EXPECT_EQ(err, "HTTP Error #503\n");
    EXPECT_TRUE(out.empty()) << out;
    EXPECT_EQ(server.requests.size(), 3u);
    EXPECT_EQ(ReadFile(ReportFile()), keet);
    EXPECT_FALSE(fs::exists(h.AppDirPath() / "sigs" / "SIG_nb_html.htm"));
}

// Changes ASCII letters only, whatever the locale, and leaves other bytes alone: "%WEATHER%"
// becomes "%weather%". Comparing in lower case lets a signature change the letter case of the
// report without failing the test.
std::string Lowered(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A report whose sky line names placeholders, served to `fetch --sign` with
// the personal lines, a cookie and the HTML "Created by" form all on.
class PlaceholderReportTest : public CliDownloadTest {
  protected:
    PlaceholderReportTest() {
        // Everything a placeholder could bring in is switched on and given a text that can be
        // searched for, so a placeholder that is filled in by mistake shows up.
        for (const char* flag : {"PersonalSigOn", "Cookies", "CreatedBy", "Html"})
            h.store.WriteDWord(kSettingsKey, flag, 1);
        h.store.WriteString(kSettingsKey, "PersonSig1", "private line one");
        h.store.WriteString(kSettingsKey, "PersonSig2", "private line two");
        WriteFile(h.AppDirPath() / "cookies.txt", "secret cookie\r\n");
    }

    // The signatures of a fetch of `sky` as the report's sky conditions.
    std::map<std::string, std::string> SignaturesFor(const std::string& sky) {
        std::string report = keet;
        const std::string line = "Sky conditions: overcast";
        // Should the report lack this line, find gives npos and replace throws, so the test fails
        // instead of serving an unchanged report.
        report.replace(report.find(line), line.size(), "Sky conditions: " + sky);
        body = report.size();
        server.Answer(200, report);
        StartCli({"fetch", "--sign"});
        EXPECT_EQ(WaitForExit(), 0) << err;
        std::map<std::string, std::string> sigs;
        for (const char* name :
             {"SIG_nb_text.txt", "SIG_nb_html.htm", "SIG_nb_rtf.rtf", "SIG_nb_default.htm"})
            sigs[name] = ReadFile(h.AppDirPath() / "sigs" / name);
        return sigs;
    }

    // Size of the report last served. SignaturesFor sets it, so it may be read only after that
    // call; in a range-for over the result it is already set when the loop body runs.
    std::size_t body = 0;
};

TEST_F(PlaceholderReportTest, PlaceholderNamesInTheReportStayText) {
    const char* names[] = {"%SIGN_NIMBREL%", "%PERSONAL_MSG1%", "%PERSONAL_MSG2%", "%COOKIE%",
                           "%IMAGEPATH%",    "%DATETIME%",      "%WEATHER%"};
    std::string sky;
    for (const char* name : names)
        sky += std::string(sky.empty() ? "" : " | ") + name;
    for (const auto& [file, text] : SignaturesFor(sky)) {
        const std::string lowered = Lowered(text);
        // The name must still stand in the signature: neither replaced nor dropped.
        for (const char* name : names)
            EXPECT_NE(lowered.find(Lowered(name)), std::string::npos) << name << " in " << file << ":\n"
                                                                      << text;
        // What filled-in placeholders would bring: the personal lines, the cookie, and the image
        // path as a file address or a plain folder.
        for (const std::string& leak :
             std::vector<std::string>{"private line", "secret cookie", "file://", h.AppDirPath().string()})
            EXPECT_EQ(text.find(leak), std::string::npos) << leak << " in " << file << ":\n" << text;
        // Finds a time with seconds, such as 1:53:07, as a filled-in date would show. A time such
        // as 11:53 does not match.
        EXPECT_FALSE(std::regex_search(text, std::regex("[0-9]:[0-9][0-9]:[0-9][0-9]")))
            << "a time in " << file << ":\n"
            << text;
        // Only the "Created by" line the option appends, and only in HTML.
        const bool html = file.ends_with(".htm");
        std::size_t links = 0;
        for (std::size_t at = text.find("<a href"); at != std::string::npos;
             at = text.find("<a href", at + 1))
            ++links;
        EXPECT_EQ(links, html ? 1u : 0u) << file << ":\n" << text;
    }
}

TEST_F(PlaceholderReportTest, AMegabyteOfPlaceholdersGivesSignaturesOfAboutItsSize) {
    const std::string names = "%PERSONAL_MSG1%%PERSONAL_MSG2%%COOKIE%%IMAGEPATH%%DATETIME%%SIGN_NIMBREL% ";
    std::string sky;
    // Stops before another copy would reach a million bytes. One copy is 74 bytes long, so 13513
    // of them fit, 999962 bytes in all.
    while (sky.size() + names.size() < 1000 * 1000)
        sky += names;
    for (const auto& [file, text] : SignaturesFor(sky)) {
        // Within a tenth of the report either way. Filling in this many names, or dropping them,
        // would move the size much further.
        EXPECT_GT(text.size(), body * 9 / 10) << file;
        EXPECT_LT(text.size(), body * 11 / 10) << file;
    }
}

TEST_F(CliDownloadTest, FetchOfGarbageKeepsTheStoredReportByteForByte) {
    WriteFile(ReportFile(), keet);
    // The length is given because the data starts with a zero byte; taken as a C string it would
    // be empty.
    server.Answer(200, std::string("\0\x89PNG\r\n\x1A\n\xFF\xD8\xFF\xE0", 13));
    StartCli({"fetch", "--sign"});
    // Status 200 is not enough: a body that is no report fails the fetch and replaces nothing.
    EXPECT_EQ(WaitForExit(), 1);
    EXPECT_EQ(err, "The weather service sent no weather report\n");
    EXPECT_EQ(ReadFile(ReportFile()), keet);
    EXPECT_FALSE(fs::exists(h.AppDirPath() / "sigs" / "SIG_nb_html.htm"));
}

TEST_F(CliDownloadTest, FetchRejectsUnknownArguments) {
    StartCli({"fetch", "--now"});
    // A wrong command line gives 2, apart from the 1 of a failed download, and is refused before a
    // request goes out.
    EXPECT_EQ(WaitForExit(), 2);
    EXPECT_TRUE(server.requests.empty());
}

TEST_F(CliDownloadTest, RunDoesTheStartupDownloadAndEndsCleanlyOnSigterm) {
    server.Answer(200, keet);
    StartCli({"run"});
    ASSERT_TRUE(WaitForOutput("Auto Weather:True Interval:10 minute(s) Next update:10 minute(s)")) << out;
    ASSERT_TRUE(WaitForOutput("Weather Successfully downloaded 668 bytes at:")) << out;
    // The signal is sent only once the signature is on disk, so the check for the missing notice
    // covers a finished signature.
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(h.AppDirPath() / "sigs" / "SIG_nb_html.htm"); }));
    cli.terminate(); // SIGTERM
    // Zero shows that the program handles the signal. Had SIGTERM killed it, WaitForExit would
    // give -1.
    EXPECT_EQ(WaitForExit(), 0) << err;
    EXPECT_EQ(out.find("New Sig Created!"), std::string::npos)
        << "the start-up signature comes without the notice";
}

TEST_F(CliDownloadTest, RunNamesTheSignaturesItCannotWriteOnStderr) {
    h.store.WriteString(kSettingsKey, "SigFolder", (h.env.Root() / "absent").string() + "/");
    server.Answer(200, keet);
    StartCli({"run"});
    const std::string notWritten =
        "Not written: " + (h.env.Root() / "absent" / "SIG_nb_default.txt").string();
    EXPECT_TRUE(WaitUntil(
        [&] {
            // WaitForOutput reads only standard output, so standard error is gathered here in the
            // same way.
            err += cli.readAllStandardError().toStdString();
            return err.find(notWritten) != std::string::npos;
        },
        std::chrono::seconds(20)))
        << err;
    cli.terminate();
    // Signatures that cannot be written do not fail `run`, whereas `fetch --sign` exits with 1 for
    // them.
    EXPECT_EQ(WaitForExit(), 0) << err;
}

TEST_F(CliDownloadTest, RunEndsCleanlyOnSigint) {
    // Switches off the start-up download, which is why the server must have seen no request at the
    // end.
    h.store.WriteDWord(kSettingsKey, "SigOnStart", 0);
    StartCli({"run"});
    // Waiting for the status line makes sure the program is up before the signal reaches it.
    ASSERT_TRUE(WaitForOutput("Auto Weather:True"));
    ASSERT_EQ(::kill(static_cast<pid_t>(cli.processId()), SIGINT), 0);
    EXPECT_EQ(WaitForExit(), 0) << err;
    EXPECT_TRUE(server.requests.empty());
}

} // namespace
} // namespace nimbrel::test
