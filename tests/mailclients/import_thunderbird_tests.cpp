/*
 * Exercises the import of the signature into Thunderbird's prefs.js, from finding the profile to
 * the message boxes. An import asks for confirmation, looks for a Thunderbird folder, picks a
 * profile from its profiles.ini, refuses one that a live Thunderbird holds, then writes the new
 * preferences to the profile and to a copy in the application folder. The tests read both files
 * and the recorded boxes, since a refusal must leave the files alone and say why. Later tests
 * cover sandboxed installations and call the lookup and escaping functions directly.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "mailclients/ThunderbirdImport.h"
#include "mailclients/ThunderbirdSandboxCopy.h"
#include "platform/TextFile.h"
#include "tests/TestSupport.h"

namespace nimbrel {
namespace {
namespace fs = std::filesystem;
using test::CoreHarness;
using test::DataFile;
using test::ReadFile;
using test::WriteFile;

constexpr const char* kAttachTrue = R"(user_pref("mail.identity.id1.attach_signature", true);)";
// Built from the folder that Import passes below, so the two have to change together.
constexpr const char* kSigFileHtm = R"(user_pref("mail.identity.id1.sig_file", "/home/ann/sigs/SIG_nb_default.htm");)";
constexpr const char* kSigFileTxt = R"(user_pref("mail.identity.id1.sig_file", "/home/ann/sigs/SIG_nb_default.txt");)";
constexpr const char* kFullName = R"(user_pref("mail.identity.id1.fullName", "Ann Example");)";
constexpr const char* kHeader = "// Mozilla User Preferences";

// The import writes CR LF ends whatever the fixture uses, so expected texts are joined the same
// way.
std::string CrLf(const std::vector<std::string>& lines) { return JoinLinesCrLf(lines); }

// A profile in the isolated home, found through the fixture profiles.ini,
// whose [Install...] section names abcd.default-release.
class ThunderbirdImportTest : public ::testing::Test {
protected:
    // Creates the profile folder but no prefs.js; a test has to supply that itself, usually with
    // UsePrefs.
    ThunderbirdImportTest() {
        fs::create_directories(ProfileDir());
        fs::copy_file(DataFile("tb_profiles.ini"), TbFolder() / "profiles.ini");
    }

    fs::path Home() const { return h.env.Root() / "home"; }
    fs::path TbFolder() const { return Home() / ".thunderbird"; }
    fs::path ProfileDir() const { return TbFolder() / "abcd.default-release"; }
    fs::path Prefs() const { return ProfileDir() / "prefs.js"; }
    // The import leaves the rewritten preferences here as well; when this file is absent, the
    // import stopped before writing.
    fs::path Copy() const { return h.AppDirPath() / "prefs.js"; }

    // copy_file throws if the target exists, so a test that calls this repeatedly must remove
    // prefs.js in between.
    void UsePrefs(const std::string& fixture) { fs::copy_file(DataFile(fixture), Prefs()); }
    // The form holds the signature folder and the HTML choice, which decides between
    // SIG_nb_default.htm and SIG_nb_default.txt.
    MailImportOutcome Import(bool html = true) { return ImportToThunderbird(h.ctx, {"/home/ann/sigs/", html}); }

    CoreHarness h;
};

// The sig_file line decides what happens for id1: where there is one, it is replaced and no
// attach_signature line is added; where there is none, both lines go to the end.
TEST_F(ThunderbirdImportTest, RewritesPrefsAsDescribed) {
    struct Case {
        const char* fixture;
        bool html;
        std::string expected;
    };
    const Case cases[] = {
        // Both replaced in place; id1's -rel line goes, id2 is left alone.
        {"tb_prefs_in_place.js", true,
         CrLf({kHeader, "", kAttachTrue, kFullName, kSigFileHtm,
               R"(user_pref("mail.identity.id2.sig_file", "/home/ann/other.txt");)",
               R"(user_pref("mail.identity.id2.sig_file-rel", "[ProfD]../other.txt");)"})},
        // Neither line: both appended; line-feed ends come back as CR LF.
        {"tb_prefs_neither.js", true,
         CrLf({kHeader, "", kFullName, R"(user_pref("mail.server.server1.name", "ann@example.com");)", kAttachTrue,
               kSigFileHtm})},
        {"tb_prefs_neither.js", false,
         CrLf({kHeader, "", kFullName, R"(user_pref("mail.server.server1.name", "ann@example.com");)", kAttachTrue,
               kSigFileTxt})},
        // Only sig_file: replaced, no attach_signature added.
        {"tb_prefs_sig_file_only.js", false, CrLf({kHeader, kSigFileTxt, kFullName})},
        // attach_signature already true, no sig_file: a second attach line.
        {"tb_prefs_attach_true.js", true, CrLf({kHeader, kAttachTrue, kFullName, kAttachTrue, kSigFileHtm})},
    };
    // The cases share one profile and one application folder, so what an earlier case left has to
    // be cleared or overwritten.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        fs::remove(Prefs());
        UsePrefs(c.fixture);
        // Without this the boxes of earlier cases would stay in the list and the indexes below
        // would point to the wrong ones.
        h.ui.boxes.clear();
        EXPECT_EQ(Import(c.html), MailImportOutcome::Imported);
        EXPECT_EQ(ReadFile(Prefs()), c.expected);
        EXPECT_EQ(ReadFile(Copy()), c.expected);
        // One question and one success message. ASSERT is needed because the next lines index into
        // the list.
        ASSERT_EQ(h.ui.boxes.size(), 2u);
        EXPECT_EQ(h.ui.boxes[0].caption, "Confirm");
        EXPECT_EQ(h.ui.boxes[0].text, "ThunderBird should be shutdown before \n\rproceeding!");
        EXPECT_EQ(h.ui.boxes[0].buttons, MsgButtons::OkCancel);
        EXPECT_EQ(h.ui.boxes[1].text, "Signature imported to Thunderbird..");
    }
}

// The preferences hold account details, so the copy in the application folder must not be readable
// by more users than the original.
TEST_F(ThunderbirdImportTest, CopyKeepsTheProfileFilesAccessRights) {
    UsePrefs("tb_prefs_neither.js");
    fs::permissions(Prefs(), fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(Import(), MailImportOutcome::Imported);
    // The word struct is required: the name stat belongs to both a type and a function.
    struct stat copy{}, prefs{};
    ASSERT_EQ(::stat(Copy().c_str(), &copy), 0);
    ASSERT_EQ(::stat(Prefs().c_str(), &prefs), 0);
    // The mask removes the file type bits from st_mode and leaves the nine permission bits.
    EXPECT_EQ(copy.st_mode & 0777, 0600u);
    EXPECT_EQ(prefs.st_mode & 0777, 0600u);
}

// Some users keep prefs.js elsewhere and link to it. Renaming a new file over the link would
// replace it with a plain file and leave the real one out of date.
TEST_F(ThunderbirdImportTest, SymlinkedPrefsKeepsItsLink) {
    const fs::path real = Home() / "dotfiles" / "prefs.js";
    fs::create_directories(real.parent_path());
    fs::copy_file(DataFile("tb_prefs_attach_true.js"), real);
    fs::create_symlink(real, Prefs());
    ASSERT_EQ(Import(), MailImportOutcome::Imported);
    EXPECT_TRUE(fs::is_symlink(Prefs()));
    EXPECT_EQ(ReadFile(real), CrLf({kHeader, kAttachTrue, kFullName, kAttachTrue, kSigFileHtm}));
}

TEST_F(ThunderbirdImportTest, CancelWritesNothingAndShowsNothingMore) {
    UsePrefs("tb_prefs_in_place.js");
    const std::string before = ReadFile(Prefs());
    // Answers the first box, the request to shut Thunderbird down.
    h.ui.SetNextAnswer(MsgAnswer::Cancel);
    EXPECT_EQ(Import(), MailImportOutcome::Cancelled);
    // Only the question was shown; cancelling brings up neither an error nor a success message.
    EXPECT_EQ(h.ui.boxes.size(), 1u);
    EXPECT_EQ(ReadFile(Prefs()), before);
}

TEST_F(ThunderbirdImportTest, NoProfileSaysWhereItLooked) {
    struct Case {
        const char* what;
        // Run inside the loop, not when the table is built, so the changes happen one case at a
        // time.
        std::function<void()> arrange;
        std::vector<std::string> named; // paths the message must name
    };
    // The order matters because the cases build on each other: prefs.js is emptied, then removed,
    // then the whole Thunderbird folder goes. Nothing is put back in between.
    const Case cases[] = {
        {"empty prefs.js", [&] { WriteFile(Prefs(), ""); }, {Prefs().string(), "is empty"}},
        {"no prefs.js", [&] { fs::remove(Prefs()); }, {Prefs().string()}},
        {"no Thunderbird folder",
         [&] { fs::remove_all(TbFolder()); },
         {TbFolder().string() + "/", (Home() / "snap/thunderbird/common/.thunderbird/").string(),
          (Home() / ".var/app/org.mozilla.Thunderbird/.thunderbird/").string()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        h.ui.boxes.clear();
        EXPECT_EQ(Import(), MailImportOutcome::NotFound);
        ASSERT_EQ(h.ui.boxes.size(), 2u); // the question, then the error
        const auto& box = h.ui.boxes.back();
        EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(box.icon, MsgIcon::Error);
        // All three cases share this opening; what differs is the paths and reasons after it.
        EXPECT_TRUE(box.text.starts_with("No Thunderbird profile was found")) << box.text;
        for (const std::string& part : c.named)
            EXPECT_NE(box.text.find(part), std::string::npos) << box.text;
    }
    EXPECT_FALSE(fs::exists(Copy()));
}

// Files someone else may have put in place: each is refused with a message
// naming it, before anything is written.
TEST_F(ThunderbirdImportTest, RefusesFilesThatAreNotSmallRegularFiles) {
    UsePrefs("tb_prefs_neither.js");
    // Both good files are kept in memory so that each case starts from them and spoils just one.
    const std::string prefsBefore = ReadFile(Prefs());
    const fs::path ini = TbFolder() / "profiles.ini";
    const std::string iniBefore = ReadFile(ini);
    struct Case {
        const char* what;
        // The file the case spoils, which is also the path the error must name.
        fs::path file;
        std::function<void()> arrange;
        const char* reason;
    };
    // Opening a FIFO for reading can wait forever for a writer, and /dev/zero never ends, so the
    // type has to be checked before reading. The last case makes prefs.js one byte larger than 64
    // MiB, or 67,108,865 bytes, to test the limit itself.
    const Case cases[] = {
        {"profiles.ini is a FIFO", ini,
         [&] {
             // mkfifo fails if the name is already taken, so the regular file has to go first.
             fs::remove(ini);
             ::mkfifo(ini.c_str(), 0600);
         },
         "it is not a regular file"},
        {"profiles.ini links to /dev/zero", ini,
         [&] {
             fs::remove(ini);
             fs::create_symlink("/dev/zero", ini);
         },
         "it is not a regular file"},
        {"profiles.ini over 1 MiB", ini,
         [&] { WriteFile(ini, iniBefore + "\n[Padding]\n" + std::string(1024 * 1024, ';') + "\n"); },
         "it is larger than 1 MiB"},
        {"prefs.js links to /dev/zero", Prefs(),
         [&] {
             fs::remove(Prefs());
             fs::create_symlink("/dev/zero", Prefs());
         },
         "it is not a regular file"},
        {"prefs.js over 64 MiB", Prefs(), [&] { fs::resize_file(Prefs(), 64 * 1024 * 1024 + 1); },
         "it is larger than 64 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts both files back before one of them is spoiled.
        WriteFile(ini, iniBefore);
        WriteFile(Prefs(), prefsBefore);
        c.arrange();
        h.ui.errors.clear();
        // Failed, not NotFound: the profile is there, but one of its files was refused.
        EXPECT_EQ(Import(), MailImportOutcome::Failed);
        ASSERT_EQ(h.ui.errors.size(), 1u);
        EXPECT_NE(h.ui.errors[0].find(c.file.string()), std::string::npos) << h.ui.errors[0];
        EXPECT_NE(h.ui.errors[0].find(c.reason), std::string::npos) << h.ui.errors[0];
        EXPECT_FALSE(fs::exists(Copy()));
        // Removes the FIFO or link itself. If it stayed, the WriteFile at the start of the next
        // round could open it instead of making a regular file.
        fs::remove(c.file);
    }
}

// A relative profile path is resolved against the Thunderbird folder and may not climb out of it,
// neither at its start, nor after a valid folder name, nor through an install section.
TEST_F(ThunderbirdImportTest, RelativeProfilePathMustStayInTheThunderbirdFolder) {
    const fs::path outside = h.env.Root() / "outside";
    fs::create_directories(outside);
    // A usable prefs.js waits at the place the climbing paths lead to, so a refusal can't be due
    // to a missing file. From home/.thunderbird, "../../outside" goes up to home, then to the
    // root, and arrives here.
    fs::copy_file(DataFile("tb_prefs_neither.js"), outside / "prefs.js");
    UsePrefs("tb_prefs_neither.js");
    struct Case {
        std::string ini;
        bool imported;
    };
    // The fourth path begins with a slash although it is marked as relative. The last one holds a
    // harmless "./" and shows that dots alone are no reason to refuse.
    const Case cases[] = {
        {"[Profile0]\nIsRelative=1\nPath=../../outside\n", false},
        {"[Profile0]\nIsRelative=1\nPath=abcd.default-release/../../../outside\n", false},
        {"[InstallAB]\nDefault=../../outside\n", false},
        {"[Profile0]\nIsRelative=1\nPath=/../../outside\n", false},
        {"[Profile0]\nIsRelative=1\nPath=./abcd.default-release\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        WriteFile(TbFolder() / "profiles.ini", c.ini);
        h.ui.errors.clear();
        const MailImportOutcome outcome = Import();
        // Checked before the outcome, for the accepted path as well: the file outside must not
        // change in any case.
        EXPECT_EQ(ReadFile(outside / "prefs.js"), ReadFile(DataFile("tb_prefs_neither.js")));
        if (c.imported) {
            EXPECT_EQ(outcome, MailImportOutcome::Imported);
            // A successful import has no error to look at, so the remaining checks are skipped.
            continue;
        }
        EXPECT_EQ(outcome, MailImportOutcome::Failed);
        ASSERT_EQ(h.ui.errors.size(), 1u);
        EXPECT_NE(h.ui.errors[0].find("leaves the Thunderbird folder"), std::string::npos) << h.ui.errors[0];
    }
}

// The rule about staying inside the folder holds for relative paths only; a profile with
// IsRelative=0 may lie elsewhere.
TEST_F(ThunderbirdImportTest, AbsoluteProfileOutsideTheFolderIsUsed) {
    const fs::path elsewhere = h.env.Root() / "profiles" / "work";
    fs::create_directories(elsewhere);
    fs::copy_file(DataFile("tb_prefs_sig_file_only.js"), elsewhere / "prefs.js");
    WriteFile(TbFolder() / "profiles.ini",
              "[Profile0]\nName=work\nIsRelative=0\nPath=" + elsewhere.string() + "\nDefault=1\n");
    ASSERT_EQ(Import(), MailImportOutcome::Imported);
    // The fixture has a sig_file line but no attach_signature line, so only the path changes.
    EXPECT_EQ(ReadFile(elsewhere / "prefs.js"), CrLf({kHeader, kSigFileHtm, kFullName}));
}

// A copy of sleep named thunderbird stands in for a running Thunderbird.
class RunningProgram {
public:
    // Returns once the copy is really running under the given name. Linux takes the name in comm
    // from the file executed, which is why sleep is copied, not just started.
    RunningProgram(const fs::path& folder, const std::string& name) {
        const fs::path program = folder / name;
        fs::copy_file("/bin/sleep", program);
        fs::permissions(program, fs::perms::owner_all);
        // If fork fails it returns -1; the wait below then finds no such process and records a
        // failure.
        m_pid = ::fork();
        // The child runs sleep for 300 seconds, so it ends by itself even if nobody stops it. If
        // execl fails, _exit leaves at once without running the clean-up code of the test program
        // a second time.
        if (m_pid == 0) {
            ::execl(program.c_str(), name.c_str(), "300", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Until execl has taken effect, the child still carries the name of the test program, and
        // a lock check made now would not recognise it.
        WaitUntilExecuted(name);
    }
    ~RunningProgram() { Stop(); }
    // Two objects with the same process number would both try to kill and collect it.
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    pid_t Pid() const { return m_pid; }
    // May be called more than once: a test can stop the program early and the destructor calls
    // this again.
    void Stop() {
        // Also keeps a failed fork away from kill, where -1 would mean every process the user may
        // signal.
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        // The number is free for reuse once waitpid has collected the child, so it must be
        // forgotten.
        m_pid = -1;
    }

private:
    // FAIL contains a return statement, which a constructor doesn't allow, so the wait is a void
    // function of its own.
    void WaitUntilExecuted(const std::string& name) {
        const fs::path comm = fs::path("/proc") / std::to_string(m_pid) / "comm";
        // Up to 500 tries, 10 milliseconds apart, give the program about five seconds to start.
        for (int i = 0; i < 500; ++i) {
            try {
                // Compares only the beginning because comm ends with a line feed. A name longer
                // than 15 characters would never match, as Linux cuts it there.
                if (ReadFile(comm).starts_with(name))
                    return;
            } catch (const std::exception&) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        FAIL() << name << " did not start";
    }

    pid_t m_pid = -1;
};

TEST_F(ThunderbirdImportTest, LiveThunderbirdHoldingTheProfileRefuses) {
    UsePrefs("tb_prefs_in_place.js");
    const std::string before = ReadFile(Prefs());
    RunningProgram thunderbird(h.env.Root(), "thunderbird");
    // Thunderbird's lock is a symbolic link whose target is just text, an address and then the
    // process number after ":+". Nothing has to exist at that target.
    fs::create_symlink("127.0.1.1:+" + std::to_string(thunderbird.Pid()), ProfileDir() / "lock");

    EXPECT_EQ(Import(), MailImportOutcome::ProfileInUse);
    // The refusal comes before anything is written, to the profile or to the application folder.
    EXPECT_EQ(ReadFile(Prefs()), before);
    EXPECT_FALSE(fs::exists(Copy()));
    // The question comes first, so the error is the second box.
    ASSERT_EQ(h.ui.boxes.size(), 2u);
    EXPECT_EQ(h.ui.boxes[1].icon, MsgIcon::Error);
    EXPECT_NE(h.ui.boxes[1].text.find("Close Thunderbird"), std::string::npos);

    thunderbird.Stop(); // the lock stays behind, as after a crash
    // The same lock now names a process that no longer exists, so it doesn't block the import.
    EXPECT_EQ(Import(), MailImportOutcome::Imported);
}

TEST_F(ThunderbirdImportTest, LockNotNamingALiveThunderbirdDoesNotRefuse) {
    RunningProgram other(h.env.Root(), "sleeper");
    // 999999999 is above the highest process number Linux gives out, so it can't turn out to be
    // alive.
    const std::string targets[] = {
        "127.0.1.1:+" + std::to_string(other.Pid()), // alive, but not Thunderbird
        "127.0.1.1:+999999999",                      // no such process
        "garbage",
    };
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        fs::remove(Prefs());
        // Removes the link, not its target. create_symlink would throw if the name were still
        // taken, and the first round, which has no lock yet, is no problem for remove.
        fs::remove(ProfileDir() / "lock");
        UsePrefs("tb_prefs_neither.js");
        fs::create_symlink(target, ProfileDir() / "lock");
        // Asked directly as well, so a failure shows whether the lock check or the rest of the
        // import is at fault.
        EXPECT_FALSE(ProfileInUse(ProfileDir()));
        EXPECT_EQ(Import(), MailImportOutcome::Imported);
    }
}

TEST_F(ThunderbirdImportTest, SandboxedThunderbirdWarnsAboutHiddenSignatureFolder) {
    // The ordinary folder is preferred over sandboxed ones and would be found first if it stayed.
    fs::remove_all(TbFolder());
    const fs::path snap = Home() / "snap/thunderbird/common/.thunderbird";
    fs::create_directories(snap / "p.default");
    // Without an IsRelative entry the path counts as relative to this folder.
    WriteFile(snap / "profiles.ini", "[Profile0]\nPath=p.default\n");
    fs::copy_file(DataFile("tb_prefs_neither.js"), snap / "p.default" / "prefs.js");
    // The signature folder lies below .local, a hidden folder in home, which is what brings up the
    // warning.
    const MailImportForm hidden{(Home() / ".local/share/nimbrel/sigs/").string(), true};

    // The answers are used in the order given: Ok for the shutdown question, Cancel for the
    // warning.
    h.ui.SetNextAnswer(MsgAnswer::Ok);
    h.ui.SetNextAnswer(MsgAnswer::Cancel);
    EXPECT_EQ(ImportToThunderbird(h.ctx, hidden), MailImportOutcome::Cancelled);
    ASSERT_EQ(h.ui.boxes.size(), 2u);
    EXPECT_EQ(h.ui.boxes[1].caption, "Warning");
    EXPECT_NE(h.ui.boxes[1].text.find("Snap or Flatpak"), std::string::npos);
    EXPECT_EQ(ReadFile(snap / "p.default" / "prefs.js"), ReadFile(DataFile("tb_prefs_neither.js")));

    // Nobody cancels this time: the warning leaves the choice to the user and doesn't rule out the
    // import.
    EXPECT_EQ(ImportToThunderbird(h.ctx, hidden), MailImportOutcome::Imported);
    h.ui.boxes.clear();
    EXPECT_EQ(ImportToThunderbird(h.ctx, {(Home() / "Signatures/").string(), true}), MailImportOutcome::Imported);
    EXPECT_EQ(h.ui.boxes.size(), 2u); // no warning for a visible folder
}

// For this profile the preferences name a copy of the signature inside the profile folder, not the
// file in the signature folder. That copy goes stale with every new signature unless it is
// refreshed.
TEST_F(ThunderbirdImportTest, FlatpakProfileReadsACopyTheGeneratorKeepsCurrent) {
    fs::remove_all(TbFolder());
    const fs::path profile = Home() / ".var/app/eu.betterbird.Betterbird/.thunderbird/p.default";
    fs::create_directories(profile);
    WriteFile(profile.parent_path() / "profiles.ini", "[Profile0]\nPath=p.default\n");
    fs::copy_file(DataFile("tb_prefs_in_place.js"), profile / "prefs.js");
    // Lies beside the isolated home, not within it.
    const fs::path sigs = h.env.Root() / "sigs";
    fs::create_directories(sigs);
    WriteFile(sigs / "SIG_nb_default.htm", "<p>Sunny</p>");

    ASSERT_EQ(ImportToThunderbird(h.ctx, {sigs.string() + "/", true}), MailImportOutcome::Imported);
    // Unlike the ordinary import, which drops id1's sig_file-rel line, this one writes a new line
    // that gives the copy's place relative to the profile.
    const std::string prefs = ReadFile(profile / "prefs.js");
    EXPECT_NE(prefs.find(R"(user_pref("mail.identity.id1.sig_file", ")" +
                         (profile / "nimbrel-signature.htm").string() + "\");\r\n" +
                         R"(user_pref("mail.identity.id1.sig_file-rel", "[ProfD]nimbrel-signature.htm");)"),
              std::string::npos)
        << prefs;
    // The second identity still points to its own file.
    EXPECT_NE(prefs.find(R"(user_pref("mail.identity.id2.sig_file-rel", "[ProfD]../other.txt");)"),
              std::string::npos);
    EXPECT_EQ(ReadFile(profile / "nimbrel-signature.htm"), "<p>Sunny</p>");

    // Only the source changes here, as when a new signature is generated; the copy in the profile
    // still says Sunny.
    WriteFile(sigs / "SIG_nb_default.htm", "<p>Rain</p>");
    Options settings;
    settings.SigFolder = sigs.string() + "/";
    // The call gets just the settings, not the profile, so it has to find the copy without help.
    EXPECT_TRUE(RefreshThunderbirdSignatureCopies(settings).empty());
    EXPECT_EQ(ReadFile(profile / "nimbrel-signature.htm"), "<p>Rain</p>");
}

// The folders are created from the least to the most preferred, so each new one must displace the
// one found before it.
TEST(ThunderbirdFolders, FirstExistingFolderWinsAndSandboxesAreKnown) {
    test::TempDir home;
    // Nothing exists yet, so the result is empty instead of a default path.
    EXPECT_FALSE(FindThunderbirdFolder(home.Path()));
    fs::create_directories(home / ".var/app/eu.betterbird.Betterbird/.thunderbird");
    auto found = FindThunderbirdFolder(home.Path());
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->Sandboxed);
    fs::create_directories(home / ".var/app/net.thunderbird.Thunderbird/.thunderbird");
    found = FindThunderbirdFolder(home.Path());
    // The returned path ends in a slash, which a filesystem path turned into a string here would
    // not have.
    EXPECT_EQ(found->Path, (home / ".var/app/net.thunderbird.Thunderbird/.thunderbird").string() + "/");
    fs::create_directories(home / ".var/app/org.mozilla.Thunderbird/.thunderbird");
    EXPECT_EQ(FindThunderbirdFolder(home.Path())->Path,
              (home / ".var/app/org.mozilla.Thunderbird/.thunderbird").string() + "/");
    fs::create_directories(home / ".thunderbird");
    found = FindThunderbirdFolder(home.Path());
    EXPECT_EQ(found->Path, (home / ".thunderbird").string() + "/");
    // The plain folder in home belongs to an ordinary installation, so neither the warning nor the
    // copy applies.
    EXPECT_FALSE(found->Sandboxed);
}

// The first folder below home decides: ".local" starts with a dot and counts, while "docs/.old"
// doesn't. These paths are mere text here and need not exist.
TEST(ThunderbirdFolders, HiddenFolderOfHome) {
    const fs::path home = "/home/ann";
    EXPECT_TRUE(InHiddenFolderOfHome("/home/ann/.local/share/nimbrel/sigs/", home));
    // A slash at the end of home must not change the answer.
    EXPECT_TRUE(InHiddenFolderOfHome("/home/ann/.sigs", "/home/ann/"));
    EXPECT_FALSE(InHiddenFolderOfHome("/home/ann/Documents/sigs/", home));
    EXPECT_FALSE(InHiddenFolderOfHome("/home/ann/docs/.old/", home)); // only folders directly in home
    EXPECT_FALSE(InHiddenFolderOfHome("/srv/.sigs/", home));
    // A relative path isn't taken to lie in home, even if its name starts with a dot.
    EXPECT_FALSE(InHiddenFolderOfHome(".sigs/", home));
}

TEST(ThunderbirdProfiles, ProfileThunderbirdStartsWith) {
    struct Case {
        const char* ini;
        // Empty where the file offers no profile to choose; the relative field below is then not
        // looked at.
        std::optional<std::string> path;
        bool relative;
    };
    // An install section is followed even to a path that no profile lists. Without one, the
    // profile with Default=1 is taken before an earlier one, as "b" is before "a". Section and
    // entry names may be in any case, and spaces around names and values don't count.
    const Case cases[] = {
        // The install section wins over Default=1; IsRelative comes from the profile it names.
        {"[Profile0]\nPath=/abs/p\nIsRelative=0\n[Profile1]\nPath=q\nDefault=1\n[InstallAB]\nDefault=/abs/p\n",
         "/abs/p", false},
        {"[InstallAB]\nDefault=/not/listed\n[Profile0]\nPath=r\n", "/not/listed", false},
        {"[Profile0]\nPath=a\n[Profile1]\nPath=b\nDefault=1\n", "b", true},
        {"[profile0]\n path = Profiles/x.default \nisrelative=1\n", "Profiles/x.default", true},
        {"[Profile0]\nPath=NOPE\n", std::nullopt, true},
        {"[General]\nStartWithLastProfile=1\n", std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        const auto profile = ChooseProfile(IniFile::Parse(c.ini));
        // Comparing only whether both have a value stops a mismatch here, so neither is read while
        // empty below.
        ASSERT_EQ(profile.has_value(), c.path.has_value());
        if (profile) {
            EXPECT_EQ(profile->Path, *c.path);
            EXPECT_EQ(profile->IsRelative, c.relative);
        }
    }
}

// The path becomes part of a quoted JavaScript string in prefs.js, so characters that would end or
// alter that string must be escaped.
TEST(ThunderbirdPrefs, SigFilePathIsEscapedForThePreferenceString) {
    struct Case {
        const char* folder;
        bool html;
        const char* expected;
    };
    // Expected lines are raw strings, so a backslash there is a real one: "C:\Sig\" has each of
    // its backslashes doubled. The last folder contains a true line break, which must come out as
    // a backslash and an n, since a real one would split the preference over two lines.
    const Case cases[] = {
        {R"(C:\Sig\)", true, R"(user_pref("mail.identity.id1.sig_file", "C:\\Sig\\SIG_nb_default.htm");)"},
        {"/home/ann/my \"sigs\"/", false,
         R"(user_pref("mail.identity.id1.sig_file", "/home/ann/my \"sigs\"/SIG_nb_default.txt");)"},
        {"/tmp/a\nb/", true, R"(user_pref("mail.identity.id1.sig_file", "/tmp/a\nb/SIG_nb_default.htm");)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SigFileLine({c.folder, c.html}), c.expected);
}

} // namespace
} // namespace nimbrel
