#include <gtest/gtest.h>

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/signature/GeneratorFixture.h"

namespace nimbrel::test {
namespace {
namespace fs = std::filesystem;

struct MissingCase {
    const char* name;
    std::vector<const char*> present; // templates left in the folder
    bool removeFolder;
    const char* message;
};

class MissingTemplatesTest : public GeneratorTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingTemplatesTest, ShowsTheErrorBoxAndWritesNothing) {
    fs::remove_all(Templates());
    if (!GetParam().removeFolder)
        fs::create_directories(Templates());
    for (const char* name : GetParam().present)
        Template(name, "%WEATHER%\r\n");

    const SignatureRun run = Generate();

    EXPECT_FALSE(run.Completed);
    ASSERT_EQ(h.ui.boxes.size(), 1u);
    EXPECT_EQ(h.ui.boxes[0].caption, "Error");
    EXPECT_EQ(h.ui.boxes[0].text, GetParam().message);
    EXPECT_EQ(h.ui.boxes[0].icon, MsgIcon::Error);
    EXPECT_EQ(h.ui.boxes[0].buttons, MsgButtons::Ok);
    EXPECT_TRUE(run.Written.empty());
    EXPECT_TRUE(fs::is_empty(SigFolder()));
    EXPECT_TRUE(h.view.signatureLines.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MissingTemplatesTest,
    ::testing::Values(
        MissingCase{
            "EmptyFolder",
            {},
            false,
            "Templates are MISSING!\n\r\n\rYou need to re-install or replace the templates in \n\rthe "
            "TEMPLATE FOLDER.."},
        MissingCase{"NoFolder", {}, true, "Error: Text template file missing!"},
        MissingCase{
            "NoText", {"nb_html.htm", "nb_rtf.rtf", "mine.htm"}, false, "Error: Text template file missing!"},
        MissingCase{"NoHtml", {"nb_text.txt", "nb_rtf.rtf"}, false, "Error: Html template file missing!"},
        MissingCase{"NoRtf",
                    {"nb_text.txt", "nb_html.htm"},
                    false,
                    "Error: Rich text format template file missing!"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(GeneratorTest, MissingSignatureFolderWritesNothingAndSaysNothing) {
    fs::remove_all(SigFolder());
    const SignatureRun run = Generate();
    EXPECT_TRUE(run.Completed);
    EXPECT_TRUE(h.ui.boxes.empty());
    EXPECT_TRUE(run.Written.empty());
    EXPECT_EQ(run.NotWritten.size(), 5u); // three signatures and the two defaults
    EXPECT_FALSE(fs::exists(SigFolder()));
    EXPECT_TRUE(h.view.signatureLines.empty());
}

TEST_F(GeneratorTest, RefusedWriteIsSkippedAndTheRestGoesOn) {
    // A folder in the way of one output makes its rename fail.
    fs::create_directories(SigFolder() / "SIG_nb_rtf.rtf" / "blocker");
    const SignatureRun run = Generate();
    EXPECT_TRUE(run.Completed);
    EXPECT_TRUE(h.ui.boxes.empty());
    EXPECT_EQ(run.NotWritten, std::vector<fs::path>{SigFolder() / "SIG_nb_rtf.rtf"});
    EXPECT_TRUE(HasSig("SIG_nb_text.txt"));
    EXPECT_TRUE(HasSig("SIG_nb_default.htm"));
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(SigFolder()), fs::directory_iterator()), 5);
}

// Runs the generator in a child process that cannot read a file with no
// permissions (root can, so the child drops to the unprivileged "nobody").
// The child exits with what `check` makes of the run.
int GenerateInUnprivilegedChild(CoreHarness& h, const std::function<bool(const SignatureRun&)>& check) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        try {
            ::_exit(check(GenerateSignatures(h.ctx)) ? 0 : 1);
        } catch (...) {
            ::_exit(3);
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 4;
}

// An unreadable template or cookie file is skipped and named; every other
// signature and both defaults are still refreshed.
TEST_F(GeneratorTest, UnreadableTemplateAndCookieFileAreSkippedAndNamed) {
    Template("aa_locked.htm", "x\r\n");
    fs::permissions(Templates() / "aa_locked.htm", fs::perms::none);
    // A link to a file nobody can read to its end, root included.
    fs::create_symlink("/proc/self/mem", Templates() / "ab_link.htm");
    fs::create_symlink("/proc/self/mem", h.env.Root() / "cookies.txt");
    ctx().AppSettings.CookieFile = (h.env.Root() / "cookies.txt").string();
    Template("nb_text.txt", "%WEATHER% %COOKIE%\r\n");
    ctx().AppSettings.CreatedBy = false;
    WriteFile(SigFolder() / "SIG_nb_default.txt", "stale");
    WriteFile(SigFolder() / "SIG_nb_default.htm", "stale");
    for (fs::path p = Templates(); p != h.env.Root().parent_path(); p = p.parent_path())
        fs::permissions(p, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(SigFolder(), fs::perms::all);

    const int status = GenerateInUnprivilegedChild(h, [&](const SignatureRun& run) {
        const std::string& report = h.ui.errors.size() == 1 ? h.ui.errors[0] : "";
        return run.Completed && h.ui.boxes.empty() &&
               run.NotWritten == std::vector<fs::path>{SigFolder() / "SIG_aa_locked.htm",
                                                       SigFolder() / "SIG_ab_link.htm"} &&
               report.find("aa_locked.htm") != std::string::npos &&
               report.find("ab_link.htm") != std::string::npos &&
               report.find("cookies.txt") != std::string::npos;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Sig("SIG_nb_text.txt"), std::string(kSummary) + " %COOKIE%\n");
    EXPECT_EQ(Sig("SIG_nb_default.txt"), Sig("SIG_nb_text.txt"));
    EXPECT_EQ(Sig("SIG_nb_default.htm"), Sig("SIG_nb_html.htm"));
    EXPECT_FALSE(HasSig("SIG_aa_locked.htm"));
}

TEST(FolderIsEmpty, OnlyAnExistingFolderWithoutEntries) {
    TempDir dir;
    EXPECT_TRUE(FolderIsEmpty(dir.Path()));
    EXPECT_FALSE(FolderIsEmpty(dir / "absent"));
    fs::create_directories(dir / "sub");
    EXPECT_FALSE(FolderIsEmpty(dir.Path()));
    EXPECT_TRUE(FolderIsEmpty(dir / "sub"));
    WriteFile(dir / "sub" / ".hidden", "");
    EXPECT_FALSE(FolderIsEmpty(dir / "sub"));
    WriteFile(dir / "file", "");
    EXPECT_FALSE(FolderIsEmpty(dir / "file"));
}

} // namespace
} // namespace nimbrel::test
