/*
 * Checks what the signature generator does when templates, outputs or the cookie file cannot be
 * used. A missing required template stops the run with an error box; any other trouble tested
 * skips the file concerned, names it and lets the rest go on. Tests set up the folders, run the
 * generator and compare the run's Completed, Written and NotWritten with the boxes and errors the
 * fake interface recorded. Special files such as FIFOs and devices must be turned down without
 * being read, or a test would hang.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/TextFile.h"
#include "tests/signature/GeneratorFixture.h"

namespace nimbrel::test {
namespace {
namespace fs = std::filesystem;

struct MissingCase {
    const char* name;
    // Template names to create again after the folder has been cleared; ignored names such as
    // "mine.htm" show that another template of the same kind is no substitute.
    std::vector<const char*> present; // templates left in the folder
    // Leaves the folder away altogether, which gives another message than an empty folder.
    bool removeFolder;
    const char* message;
};

class MissingTemplatesTest : public GeneratorTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingTemplatesTest, ShowsTheErrorBoxAndWritesNothing) {
    // Clears what the fixture put there, so that only the templates of the case remain.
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
    // The check comes before any output: templates that are present must not leave a part of the
    // signatures behind.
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

// Unlike a missing template this does not stop the run: Completed stays true, and the five outputs
// show up in NotWritten only. The folder must not be created on the way.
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

// Requests and timers: what was not written is named in the error report,
// and the run counts as failed; a missing template has its own box only.
TEST_F(GeneratorTest, ReportingRunNamesTheFilesNotWritten) {
    // A file cannot be renamed over a folder, and the entry inside keeps a plain remove from
    // clearing the way.
    fs::create_directories(SigFolder() / "SIG_nb_rtf.rtf" / "blocker");
    EXPECT_FALSE(GenerateSignaturesReporting(h.ctx));
    EXPECT_EQ(h.ui.errors,
              std::vector<std::string>{"Not written: " + (SigFolder() / "SIG_nb_rtf.rtf").string()});

    fs::remove_all(SigFolder());
    // With a plain file in the folder's place no output can be created, so the five names arrive
    // together in one error text.
    WriteFile(h.AppDirPath() / "sigs", "a file where the folder should be");
    h.ui.errors.clear();
    EXPECT_FALSE(GenerateSignaturesReporting(h.ctx));
    ASSERT_EQ(h.ui.errors.size(), 1u);
    for (const char* name :
         {"SIG_nb_html.htm", "SIG_nb_rtf.rtf", "SIG_nb_text.txt", "SIG_nb_default.txt", "SIG_nb_default.htm"})
        EXPECT_NE(h.ui.errors[0].find("Not written: " + (SigFolder() / name).string()), std::string::npos)
            << h.ui.errors[0];

    // The same context must recover once the folder is back; nothing of the failed runs may stick.
    fs::remove(h.AppDirPath() / "sigs");
    fs::create_directories(SigFolder());
    h.ui.errors.clear();
    EXPECT_TRUE(GenerateSignaturesReporting(h.ctx));
    EXPECT_TRUE(h.ui.errors.empty());
    // Returns false like a failed write, but the error list stays empty. The single box counted at
    // the end belongs to this run, so the earlier ones showed none.
    fs::remove(Templates() / "nb_rtf.rtf");
    EXPECT_FALSE(GenerateSignaturesReporting(h.ctx));
    EXPECT_TRUE(h.ui.errors.empty());
    EXPECT_EQ(h.ui.boxes.size(), 1u);
}

TEST_F(GeneratorTest, RefusedWriteIsSkippedAndTheRestGoesOn) {
    // A folder in the way of one output makes its rename fail.
    fs::create_directories(SigFolder() / "SIG_nb_rtf.rtf" / "blocker");
    const SignatureRun run = Generate();
    EXPECT_TRUE(run.Completed);
    EXPECT_TRUE(h.ui.boxes.empty());
    EXPECT_EQ(run.NotWritten, std::vector<fs::path>{SigFolder() / "SIG_nb_rtf.rtf"});
    // The text and HTML signatures, the two defaults and the blocking folder are the five entries
    // counted at the end; a temporary file left over would be a sixth.
    EXPECT_TRUE(HasSig("SIG_nb_text.txt"));
    EXPECT_TRUE(HasSig("SIG_nb_default.htm"));
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(SigFolder()), fs::directory_iterator()), 5);
}

// An empty text template leaves SIG_nb_text.txt as it was, and the window
// shows what is there: only a regular file within the limit is read; a FIFO,
// a device or a huge file is named with the run's problems, at once.
TEST_F(GeneratorTest, TextSignatureLeftInPlaceIsShownOnlyWhenItIsARegularFile) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* refusal; // nullptr: shown
    };
    const Case cases[] = {
        {"regular", [](const fs::path& p) { WriteFile(p, "from an earlier run\n"); }, nullptr},
        {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "not a regular file"},
        {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         "not a regular file"},
        {"over the limit",
         [](const fs::path& p) {
             // One byte above the limit is enough to be refused. The file begins with text that
             // would be shown, so its size alone decides.
             WriteFile(p, "from an earlier run\n");
             fs::resize_file(p, kMaxProgramFileBytes + 1); // sparse: costs no disk
         },
         "larger than 64 MiB"},
    };
    // With an empty template the run does not write the text signature, so the file made by the
    // case is still there when the window text is read.
    Template("nb_text.txt", "");
    const fs::path file = SigFolder() / "SIG_nb_text.txt";
    for (const Case& c : cases) {
        // Removes a link itself, not what it leads to, so /dev/zero is not touched.
        fs::remove(file);
        c.make(file);
        // The cases share one harness; without clearing, errors and lines of the case before would
        // be counted again.
        h.ui.errors.clear();
        h.view.signatureLines.clear();
        EXPECT_TRUE(Generate().Completed) << c.name;
        if (!c.refusal) {
            EXPECT_EQ(h.view.signatureLines, std::vector<std::string>{"from an earlier run"}) << c.name;
            EXPECT_TRUE(h.ui.errors.empty()) << c.name;
            continue;
        }
        EXPECT_TRUE(h.view.signatureLines.empty()) << c.name;
        ASSERT_EQ(h.ui.errors.size(), 1u) << c.name;
        // For the FIFO this reads "Cannot read", the path, then ": it is not a regular file".
        EXPECT_EQ(h.ui.errors[0], "Cannot read " + file.string() + ": it is " + c.refusal) << c.name;
    }
}

// Runs the generator in a child process that cannot read a file with no
// permissions (root can, so the child drops to the unprivileged "nobody").
// The child exits with what `check` makes of the run.
int GenerateInUnprivilegedChild(CoreHarness& h, const std::function<bool(const SignatureRun&)>& check) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The group goes first, because after giving up root the process may no longer change it.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        // _exit() skips destructors and exit handlers, which would otherwise clean up the folders
        // the parent still uses. For the same reason no exception may leave the child's branch and
        // return to the test runner.
        try {
            ::_exit(check(GenerateSignatures(h.ctx)) ? 0 : 1);
        } catch (...) {
            ::_exit(3);
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // 0: the check held, 1: it did not, 2: privileges could not be dropped, 3: an exception, 4:
    // the child did not exit normally, for instance through a signal.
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
    // Old content shows that the defaults are refreshed, not merely present.
    WriteFile(SigFolder() / "SIG_nb_default.txt", "stale");
    WriteFile(SigFolder() / "SIG_nb_default.htm", "stale");
    // Climbs from the template folder up to and including the test's root: the child is "others"
    // here and needs the execute bit on each folder to get through and the read bit to list it.
    for (fs::path p = Templates(); p != h.env.Root().parent_path(); p = p.parent_path())
        fs::permissions(p, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    // Creating and renaming files takes write permission on the folder itself.
    fs::permissions(SigFolder(), fs::perms::all);

    const int status = GenerateInUnprivilegedChild(h, [&](const SignatureRun& run) {
        // Anything but exactly one error leaves the text empty, and the searches below then fail.
        // The reference keeps the temporary string alive.
        const std::string& report = h.ui.errors.size() == 1 ? h.ui.errors[0] : "";
        return run.Completed && h.ui.boxes.empty() &&
               run.NotWritten == std::vector<fs::path>{SigFolder() / "SIG_aa_locked.htm",
                                                       SigFolder() / "SIG_ab_link.htm"} &&
               report.find("aa_locked.htm") != std::string::npos &&
               report.find("ab_link.htm") != std::string::npos &&
               report.find("cookies.txt") != std::string::npos;
    });
    EXPECT_EQ(status, 0);
    // Without a readable cookie file the placeholder stays as it is. The template's CR LF has
    // become LF in the text signature, while the HTML ones keep theirs.
    EXPECT_EQ(Sig("SIG_nb_text.txt"), std::string(kSummary) + " %COOKIE%\n");
    EXPECT_EQ(Sig("SIG_nb_default.txt"), Sig("SIG_nb_text.txt"));
    EXPECT_EQ(Sig("SIG_nb_default.htm"), Sig("SIG_nb_html.htm"));
    EXPECT_FALSE(HasSig("SIG_aa_locked.htm"));
}

// What the template "ab.htm" is: a link to a file outside the folder, to
// one inside it, to a device, a FIFO or a folder, a dangling link, or a FIFO
// itself. Only a regular file inside the folder is read; the rest is
// skipped and named, without waiting on what it leads to.
struct EntryCase {
    const char* name;
    // Gets the template folder and the folder outside it and makes "ab.htm" in the first.
    std::function<void(const fs::path& templates, const fs::path& outside)> make;
    bool read;
};

class TemplateEntryTest : public GeneratorTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(TemplateEntryTest, OnlyRegularFilesInsideTheFolderAreRead) {
    const fs::path outside = h.env.Root() / "private";
    // The phrase "not for mail" is a marker: found in any output, it means the outside file was
    // read.
    WriteFile(outside / "secret.htm", "not for mail %WEATHER%\r\n");
    WriteFile(Templates() / "images" / "kept.htm", "inside %WEATHER%\r\n");
    ctx().AppSettings.CreatedBy = false;
    GetParam().make(Templates(), outside);

    const SignatureRun run = Generate();

    EXPECT_TRUE(run.Completed);
    EXPECT_TRUE(HasSig("SIG_nb_text.txt"));
    EXPECT_TRUE(HasSig("SIG_nb_default.htm"));
    if (GetParam().read) {
        // The output is named after the link, its content comes from the link's target.
        EXPECT_EQ(Sig("SIG_ab.htm"), std::string("inside ") + kSummary + "\r\n");
        EXPECT_TRUE(run.NotWritten.empty());
        EXPECT_TRUE(h.ui.errors.empty());
        return;
    }
    EXPECT_FALSE(HasSig("SIG_ab.htm"));
    EXPECT_EQ(run.NotWritten, std::vector<fs::path>{SigFolder() / "SIG_ab.htm"});
    ASSERT_EQ(h.ui.errors.size(), 1u);
    EXPECT_NE(h.ui.errors[0].find((Templates() / "ab.htm").string()), std::string::npos) << h.ui.errors[0];
    // Looks through the defaults and the other signatures too, not just the one that was skipped.
    for (const fs::directory_entry& sig : fs::directory_iterator(SigFolder()))
        EXPECT_EQ(ReadFile(sig.path()).find("not for mail"), std::string::npos) << sig.path();
}

// The target is stored as given and need not exist, which the dangling link and the link to itself
// rely on. A relative one is resolved from the template folder, where the link lies.
void LinkTo(const fs::path& templates, const fs::path& target) {
    fs::create_symlink(target, templates / "ab.htm");
}

INSTANTIATE_TEST_SUITE_P(
    Entries, TemplateEntryTest,
    ::testing::Values(
        EntryCase{"LinkOutside", [](auto& dir, auto& away) { LinkTo(dir, away / "secret.htm"); }, false},
        EntryCase{"RelativeLinkOutside", [](auto& dir, auto&) { LinkTo(dir, "../../private/secret.htm"); },
                  false},
        EntryCase{"LinkInside", [](auto& dir, auto&) { LinkTo(dir, "images/kept.htm"); }, true},
        EntryCase{"LinkInsideByFullPath", [](auto& dir, auto&) { LinkTo(dir, dir / "images" / "kept.htm"); },
                  true},
        EntryCase{"LinkToDevZero", [](auto& dir, auto&) { LinkTo(dir, "/dev/zero"); }, false},
        EntryCase{"LinkToAFifo",
                  [](auto& dir, auto& away) {
                      ASSERT_EQ(::mkfifo((away / "fifo").c_str(), 0600), 0);
                      LinkTo(dir, away / "fifo");
                  },
                  false},
        EntryCase{"LinkToAFifoInside",
                  [](auto& dir, auto&) {
                      // Being inside the folder is not enough: the target must be a regular file
                      // as well.
                      ASSERT_EQ(::mkfifo((dir / "images" / "fifo").c_str(), 0600), 0);
                      LinkTo(dir, "images/fifo");
                  },
                  false},
        EntryCase{"AFifo", [](auto& dir, auto&) { ASSERT_EQ(::mkfifo((dir / "ab.htm").c_str(), 0600), 0); },
                  false},
        EntryCase{"LinkToAFolder", [](auto& dir, auto&) { LinkTo(dir, "images"); }, false},
        EntryCase{"DanglingLink", [](auto& dir, auto& away) { LinkTo(dir, away / "gone.htm"); }, false},
        EntryCase{"LinkToItself", [](auto& dir, auto&) { LinkTo(dir, "ab.htm"); }, false},
        EntryCase{"LargerThanTheLimit",
                  [](auto& dir, auto&) {
                      // A valid template at the start, so that only the size can be the reason for
                      // skipping it.
                      WriteFile(dir / "ab.htm", "%WEATHER%\r\n");
                      fs::resize_file(dir / "ab.htm", kMaxProgramFileBytes + 1); // sparse: costs no disk
                  },
                  false}),
    [](const auto& param) { return std::string(param.param.name); });

// False covers three things: a missing path, a folder with an entry, hidden ones included, and a
// path that is a file. So false does not mean that there are templates to read.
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
