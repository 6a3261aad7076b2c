/*
 * Runs the nimbrel-cli program through the shell and checks its exit status, both output streams
 * and the files it leaves behind. The fixture writes three templates into an isolated program
 * folder, and Run() starts one command and collects its results. Settings, the stored report and
 * written signatures last from one Run() to the next within a test, so the order of commands
 * matters. In these tests a status of 0 is success, 1 a command that failed or was only partly
 * done, and 2 a wrong command line.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

#include "signature/RtfEncode.h"
#include "tests/TestSupport.h"

namespace nimbrel::test {
namespace {
namespace fs = std::filesystem;

// What %WEATHER% becomes for the sample report. The degree signs are not ASCII, so the RTF tests
// pass the expected text through RtfEncodeNonAscii().
constexpr const char* kKeetSummary =
    "Currently in Alabaster, Alabama Overcast, Light Rain; Mist 51.1F\u00B0(10.6C\u00B0) "
    "Wind:SSW (210') at 9mph (8KT) gusting to 17mph (15KT) (direction variable)";
// Added as a last line to signatures whose template has no %SIGN_NIMBREL%; HTML signatures get the
// linked form below.
constexpr const char* kPlainCreatedBy = "Created by Nimbrel v1.00 \u2022 https://velmaro.net/nimbrel/";
constexpr const char* kCreatedBy = "Created by Nimbrel v1.00 \u2022 <a href=\"https://velmaro.net/nimbrel/\">"
                                   "https://velmaro.net/nimbrel/</a>";

// Makes one shell word of any text. Inside single quotes only the quote itself is special, so it
// closes the word, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The status is the exit code, or -1 if the command did not end by exiting.
struct CliResult {
    int status;
    std::string out;
    std::string err;
};

// nimbrel-cli as a user runs it, inside the isolated HOME, XDG folders and
// NIMBREL_APPDIR of the test.
class CliTest : public ::testing::Test {
  protected:
    // The HTML template alone places the credit itself, and the text template alone has a cookie
    // line. The tests tell by these differences which template an output came from.
    CliTest() {
        Template("nb_text.txt", "%WEATHER%\r\n%COOKIE%\r\n");
        Template("nb_html.htm", "<P>%WEATHER%<BR>%SIGN_NIMBREL%</P>\r\n");
        Template("nb_rtf.rtf", "{\\rtf1 %WEATHER%}\r\n");
    }

    // The arguments go to the shell as they are, so a test can pass several words or a
    // redirection; paths in them need Quoted(). The output files lie in a folder of their own,
    // apart from those the program works in, and each run overwrites them.
    CliResult Run(const std::string& args) {
        const fs::path out = m_output / "out", err = m_output / "err";
        const std::string command =
            Quoted(NIMBREL_CLI) + " " + args + " >" + Quoted(out.string()) + " 2>" + Quoted(err.string());
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
    }

    void Template(const std::string& name, std::string_view text) { WriteFile(Templates() / name, text); }
    fs::path Templates() const { return env.AppDir() / "templates"; }
    fs::path Sigs() const { return env.AppDir() / "sigs"; }
    // Where generate looks when no --report is given.
    fs::path StoredReport() const { return env.CacheHome() / "nimbrel" / "weather.dat"; }
    std::string Sample() const { return Quoted(DataFile("sig_keet_report.txt").string()); }

    IsolatedEnvironment env;

  private:
    TempDir m_output;
};

TEST_F(CliTest, GenerateFromAReportFilePrintsEveryFileWrittenAndLeavesTheStoredReport) {
    // This is no report at all, so it would show if generate read or replaced it.
    WriteFile(StoredReport(), "the last download");

    const CliResult r = Run("generate --report " + Sample());

    ASSERT_EQ(r.status, 0) << r.err;
    const std::string sigs = Sigs().string() + "/";
    // The order is checked too: first one file for each template, sorted by name, then the two
    // defaults, text before HTML.
    EXPECT_EQ(r.out, sigs + "SIG_nb_html.htm\n" + sigs + "SIG_nb_rtf.rtf\n" + sigs + "SIG_nb_text.txt\n" +
                         sigs + "SIG_nb_default.txt\n" + sigs + "SIG_nb_default.htm\n");
    EXPECT_EQ(r.err, "");
    // No cookie file in the program folder: the placeholder stays.
    EXPECT_EQ(ReadFile(Sigs() / "SIG_nb_text.txt"),
              std::string(kKeetSummary) + "\n%COOKIE%\n" + kPlainCreatedBy + "\n");
    // The HTML template is the active one, so the HTML default is its result. The credit stands
    // where the placeholder was, and no line is added at the end.
    EXPECT_EQ(ReadFile(Sigs() / "SIG_nb_default.htm"),
              std::string("<P>") + kKeetSummary + "<BR>" + kCreatedBy + "</P>\r\n");
    EXPECT_EQ(ReadFile(StoredReport()), "the last download");
}

TEST_F(CliTest, GenerateWithoutAReportUsesTheStoredOneOrNone) {
    ASSERT_EQ(Run("generate").status, 0);
    // With no report the place is still named, but the weather values are empty, which leaves the
    // bare commas and blanks.
    EXPECT_EQ(ReadFile(Sigs() / "SIG_nb_rtf.rtf"),
              RtfEncodeNonAscii(std::string("{\\rtf1 Currently in Alabaster, Alabama ,   Wind:}\r\n") +
                                kPlainCreatedBy + "\r\n"));

    // copy_file fails if the target exists, so this also shows that the first generate did not
    // leave a report behind.
    fs::copy_file(DataFile("sig_keet_report.txt"), StoredReport());
    ASSERT_EQ(Run("generate").status, 0);
    EXPECT_EQ(ReadFile(Sigs() / "SIG_nb_rtf.rtf"),
              RtfEncodeNonAscii(std::string("{\\rtf1 ") + kKeetSummary + "}\r\n" + kPlainCreatedBy + "\r\n"));
}

TEST_F(CliTest, GenerateWithAMissingTemplateSaysSoAndWritesNothing) {
    fs::remove(Templates() / "nb_rtf.rtf");
    const CliResult r = Run("generate --report " + Sample());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error: Rich text format template file missing!\n");
    // A sigs folder that was created but left empty counts as nothing written.
    EXPECT_TRUE(!fs::exists(Sigs()) || fs::is_empty(Sigs()));
}

// A template that is a link out of the templates folder is not read: it is
// named on stderr, and the rest is written.
TEST_F(CliTest, GenerateSkipsAndNamesATemplateLinkedFromElsewhere) {
    WriteFile(env.Root() / "private" / "notes.htm", "not for mail\r\n");
    fs::create_symlink(env.Root() / "private" / "notes.htm", Templates() / "notes.htm");
    const CliResult r = Run("generate --report " + Sample());
    // The status tells of the skipped template even though the other signatures were made.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find((Templates() / "notes.htm").string() + ": it is a link to a file outside"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("Not written: " + (Sigs() / "SIG_notes.htm").string()), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(Sigs() / "SIG_notes.htm"));
    EXPECT_NE(r.out.find("SIG_nb_default.htm"), std::string::npos) << r.out;
}

TEST_F(CliTest, GenerateWithAnUnreadableReportFileChangesNothing) {
    const CliResult r = Run("generate --report " + Quoted((env.Root() / "absent.TXT").string()));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("absent.TXT"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(Sigs()));
    // An option without its value is a wrong command line, unlike the file above that cannot be
    // read.
    EXPECT_EQ(Run("generate --report").status, 2);
}

// A report on the command line is held to the download's limit: a larger
// file or a device is refused with a message and changes nothing; a pipe
// is still read.
TEST_F(CliTest, ReportFilesOverTheDownloadLimitAreRefused) {
    const std::string report = ReadFile(DataFile("sig_keet_report.txt"));
    const fs::path atLimit = env.Root() / "at-limit.TXT", over = env.Root() / "over.TXT";
    // Filled with newlines to exactly 1048576 bytes, which is still accepted; the next file has
    // one more. The report stays in front, so the file can still be parsed.
    WriteFile(atLimit, report + std::string((1u << 20) - report.size(), '\n'));
    WriteFile(over, report + std::string((1u << 20) - report.size() + 1, '\n'));
    // /dev/zero has no end, so the command can only finish if it stops reading at the limit.
    for (const fs::path& file : {over, fs::path("/dev/zero")}) {
        for (const std::string command : {"parse ", "generate --report "}) {
            const CliResult r = Run(command + Quoted(file.string()));
            EXPECT_EQ(r.status, 1) << command << file;
            EXPECT_EQ(r.err, "Cannot read " + file.string() + ": it is larger than 1 MiB\n")
                << command << file;
            EXPECT_EQ(r.out, "") << command << file;
        }
    }
    // Has to come before the runs below, as the generate with the file at the limit does write
    // signatures.
    EXPECT_FALSE(fs::exists(Sigs() / "SIG_nb_text.txt"));
    EXPECT_EQ(Run("parse " + Quoted(atLimit.string())).status, 0);
    EXPECT_EQ(Run("generate --report " + Quoted(atLimit.string())).status, 0);
    const CliResult piped = Run("parse /dev/stdin <" + Sample());
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out, Run("parse " + Sample()).out);
}

// The stored report replaced by a FIFO or a link to a device: generate
// neither waits on it nor reads it, says which file and why, and writes
// nothing.
TEST_F(CliTest, GenerateRefusesAStoredReportThatIsNoRegularFile) {
    for (const bool fifo : {true, false}) {
        // Clears what the round before left, since neither mkfifo nor create_symlink replaces an
        // existing file. In the first round there is nothing to remove.
        fs::remove(StoredReport());
        fs::create_directories(StoredReport().parent_path());
        if (fifo)
            ASSERT_EQ(::mkfifo(StoredReport().c_str(), 0600), 0);
        else
            fs::create_symlink("/dev/zero", StoredReport());
        // Nothing writes to the FIFO, so an ordinary open for reading would block and the test
        // would hang here instead of failing.
        const CliResult r = Run("generate");
        EXPECT_EQ(r.status, 1) << fifo;
        EXPECT_EQ(r.err, "Cannot read " + StoredReport().string() + ": it is not a regular file\n") << fifo;
        EXPECT_EQ(r.out, "") << fifo;
    }
    EXPECT_FALSE(fs::exists(Sigs() / "SIG_nb_text.txt"));
}

TEST_F(CliTest, ImagePathOfAProgramFolderWithABlank) {
    const fs::path appDir = env.Root() / "My Apps" / "nimbrel";
    fs::create_directories(appDir);
    fs::rename(Templates(), appDir / "templates");
    // Has no %SIGN_NIMBREL%, so the credit follows the path on a line of its own.
    WriteFile(appDir / "templates" / "pic.htm", "%IMAGEPATH%\r\n");
    // The isolated environment puts the old value back at the end.
    ASSERT_EQ(setenv("NIMBREL_APPDIR", appDir.c_str(), 1), 0);
    ASSERT_EQ(Run("generate").status, 0);
    // The blank in "My Apps" becomes %20. The root is compared as it is, so its own path must have
    // no characters that need encoding.
    EXPECT_EQ(ReadFile(appDir / "sigs" / "SIG_pic.htm"), "file://" + env.Root().string() +
                                                             "/My%20Apps/nimbrel/templates/images/\r\n" +
                                                             kCreatedBy + "\r\n");
}

TEST_F(CliTest, PrintGivesTheDefaultSignatureBytes) {
    for (const char* args : {"print", "print --html"}) {
        const CliResult none = Run(args);
        EXPECT_EQ(none.status, 1) << args;
        EXPECT_NE(none.err.find("No signature has been made yet"), std::string::npos) << none.err;
    }

    // The default HTML template is active: the text default follows the
    // weather all the same, in plain text with LF line ends.
    ASSERT_EQ(Run("generate --report " + Sample()).status, 0);
    const CliResult text = Run("print");
    EXPECT_EQ(text.status, 0) << text.err;
    // The cookie line shows that the text default comes from nb_text.txt, because the active HTML
    // template has none.
    EXPECT_EQ(text.out, std::string(kKeetSummary) + "\n%COOKIE%\n" + kPlainCreatedBy + "\n");
    EXPECT_EQ(Run("print --html").out, ReadFile(Sigs() / "SIG_nb_html.htm"));

    // A text template feeds the HTML default as escaped HTML.
    ASSERT_EQ(Run("config set Sig_File nb_text.txt").status, 0);
    ASSERT_EQ(Run("generate --report " + Sample()).status, 0);
    EXPECT_EQ(Run("print").out, text.out);
    // Searching backwards from position 0 can only match at the very start, so this asks whether
    // the output begins with the doctype.
    EXPECT_EQ(Run("print --html").out.rfind("<!DOCTYPE html>", 0), 0u);

    // Back to HTML: the text default does not stay behind with old weather.
    ASSERT_EQ(Run("config set Sig_File nb_html.htm").status, 0);
    // Without --report and with nothing stored the weather is empty. Had the text default been
    // left alone, it would still show the sample's weather.
    ASSERT_EQ(Run("generate").status, 0);
    EXPECT_EQ(Run("print").out,
              std::string("Currently in Alabaster, Alabama ,   Wind:\n%COOKIE%\n") + kPlainCreatedBy + "\n");
    // Text is what print gives by itself, and --text is not accepted as an option.
    EXPECT_EQ(Run("print --text").status, 2);
}

// A folder typed without its trailing '/' is saved as that folder.
TEST_F(CliTest, ConfigSetOfAnExistingSigFolderAddsTheSlash) {
    const fs::path folder = env.Root() / "my sigs";
    // The folder has to exist before config set runs, since that is how a folder is told from a
    // file name prefix.
    fs::create_directories(folder);
    ASSERT_EQ(Run("config set SigFolder " + Quoted(folder.string())).status, 0);
    EXPECT_EQ(Run("config get SigFolder").out, folder.string() + "/\n");
    ASSERT_EQ(Run("config set SigFolder " + Quoted(folder.string() + "/pre_")).status, 0);
    EXPECT_EQ(Run("config get SigFolder").out, folder.string() + "/pre_\n") << "a prefix stays as typed";
    // Back to the plain folder, so that the generate below tests the added slash: the signature
    // has to land inside the folder, and print has to find its default there.
    ASSERT_EQ(Run("config set SigFolder " + Quoted(folder.string())).status, 0);
    ASSERT_EQ(Run("generate").status, 0);
    EXPECT_TRUE(fs::exists(folder / "SIG_nb_html.htm"));
    EXPECT_EQ(Run("print").status, 0);
}

} // namespace
} // namespace nimbrel::test
