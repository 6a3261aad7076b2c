#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/stat.h>

#include "mailclients/MailClients.h"
#include "mailclients/MailProgram.h"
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
constexpr const char* kSigFileHtm =
    R"(user_pref("mail.identity.id1.sig_file", "/home/ann/sigs/SIG_nb_default.htm");)";
constexpr const char* kSigFileTxt =
    R"(user_pref("mail.identity.id1.sig_file", "/home/ann/sigs/SIG_nb_default.txt");)";
constexpr const char* kFullName = R"(user_pref("mail.identity.id1.fullName", "Ann Example");)";
constexpr const char* kHeader = "// Mozilla User Preferences";
constexpr const char* kIdentities = R"(user_pref("mail.account.account1.identities", "id1");)";
constexpr const char* kAccounts = R"(user_pref("mail.accountmanager.accounts", "account1");)";

std::string CrLf(const std::vector<std::string>& lines) {
    return JoinLinesCrLf(lines);
}

// A profile in the isolated home, found through the fixture profiles.ini,
// whose [Install...] section names abcd.default-release.
class ThunderbirdImportTest : public ::testing::Test {
  protected:
    ThunderbirdImportTest() {
        fs::create_directories(ProfileDir());
        fs::copy_file(DataFile("tb_profiles.ini"), TbFolder() / "profiles.ini");
    }

    fs::path Home() const { return h.env.Root() / "home"; }
    fs::path TbFolder() const { return Home() / ".thunderbird"; }
    fs::path ProfileDir() const { return TbFolder() / "abcd.default-release"; }
    fs::path Prefs() const { return ProfileDir() / "prefs.js"; }
    fs::path Copy() const { return h.AppDirPath() / "prefs.js"; }

    void UsePrefs(const std::string& fixture) { fs::copy_file(DataFile(fixture), Prefs()); }
    // As the Email Tools page runs it: the set-up, then its result shown.
    MailImportOutcome Import(bool html = true, bool all = false,
                             const std::string& folder = "/home/ann/sigs/") {
        SetupPorts ports{h.ctx, std::nullopt};
        return ShowSetupResult(h.ui, SetUpClient(Thunderbird(), ports, {folder, html}, all));
    }
    SetupResult Undo() {
        SetupPorts ports{h.ctx, std::nullopt};
        return UndoClient(Thunderbird(), ports);
    }
    static const MailClient& Thunderbird() { return *FindMailClient(kThunderbirdId); }

    CoreHarness h;
};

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
               R"(user_pref("mail.identity.id2.sig_file-rel", "[ProfD]../other.txt");)", kIdentities,
               kAccounts})},
        // Neither line: both appended; line-feed ends come back as CR LF.
        {"tb_prefs_neither.js", true,
         CrLf({kHeader, "", kFullName, R"(user_pref("mail.server.server1.name", "ann@example.com");)",
               kIdentities, kAccounts, kAttachTrue, kSigFileHtm})},
        {"tb_prefs_neither.js", false,
         CrLf({kHeader, "", kFullName, R"(user_pref("mail.server.server1.name", "ann@example.com");)",
               kIdentities, kAccounts, kAttachTrue, kSigFileTxt})},
        // Only sig_file: replaced, no attach_signature added.
        {"tb_prefs_sig_file_only.js", false, CrLf({kHeader, kSigFileTxt, kFullName, kIdentities, kAccounts})},
        // attach_signature already true, no sig_file: a second attach line.
        {"tb_prefs_attach_true.js", true,
         CrLf({kHeader, kAttachTrue, kFullName, kIdentities, kAccounts, kAttachTrue, kSigFileHtm})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        fs::remove(Prefs());
        UsePrefs(c.fixture);
        h.ui.boxes.clear();
        EXPECT_EQ(Import(c.html), MailImportOutcome::Imported);
        EXPECT_EQ(ReadFile(Prefs()), c.expected);
        EXPECT_EQ(ReadFile(Copy()), c.expected);
        ASSERT_EQ(h.ui.boxes.size(), 2u);
        EXPECT_EQ(h.ui.boxes[0].caption, "Confirm");
        EXPECT_EQ(h.ui.boxes[0].text, "ThunderBird should be shutdown before \n\rproceeding!");
        EXPECT_EQ(h.ui.boxes[0].buttons, MsgButtons::OkCancel);
        EXPECT_EQ(h.ui.boxes[1].text, "Signature imported to Thunderbird..");
    }
}

TEST_F(ThunderbirdImportTest, CopyKeepsTheProfileFilesAccessRights) {
    UsePrefs("tb_prefs_neither.js");
    fs::permissions(Prefs(), fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(Import(), MailImportOutcome::Imported);
    struct stat copy {
    }, prefs{};
    ASSERT_EQ(::stat(Copy().c_str(), &copy), 0);
    ASSERT_EQ(::stat(Prefs().c_str(), &prefs), 0);
    EXPECT_EQ(copy.st_mode & 0777, 0600u);
    EXPECT_EQ(prefs.st_mode & 0777, 0600u);
}

TEST_F(ThunderbirdImportTest, SymlinkedPrefsKeepsItsLink) {
    const fs::path real = Home() / "dotfiles" / "prefs.js";
    fs::create_directories(real.parent_path());
    fs::copy_file(DataFile("tb_prefs_attach_true.js"), real);
    fs::create_symlink(real, Prefs());
    ASSERT_EQ(Import(), MailImportOutcome::Imported);
    EXPECT_TRUE(fs::is_symlink(Prefs()));
    EXPECT_EQ(ReadFile(real),
              CrLf({kHeader, kAttachTrue, kFullName, kIdentities, kAccounts, kAttachTrue, kSigFileHtm}));
}

TEST_F(ThunderbirdImportTest, CancelWritesNothingAndShowsNothingMore) {
    UsePrefs("tb_prefs_in_place.js");
    const std::string before = ReadFile(Prefs());
    h.ui.SetNextAnswer(MsgAnswer::Cancel);
    EXPECT_EQ(Import(), MailImportOutcome::Cancelled);
    EXPECT_EQ(h.ui.boxes.size(), 1u);
    EXPECT_EQ(ReadFile(Prefs()), before);
}

TEST_F(ThunderbirdImportTest, NoProfileSaysWhereItLooked) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::vector<std::string> named; // paths the message must name
    };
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
    const std::string prefsBefore = ReadFile(Prefs());
    const fs::path ini = TbFolder() / "profiles.ini";
    const std::string iniBefore = ReadFile(ini);
    struct Case {
        const char* what;
        fs::path file;
        std::function<void()> arrange;
        const char* reason;
    };
    const Case cases[] = {
        {"profiles.ini is a FIFO", ini,
         [&] {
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
        {"profiles.ini links to nothing", ini,
         [&] {
             fs::remove(ini);
             fs::create_symlink("gone.ini", ini);
         },
         "which does not exist"},
        {"prefs.js is a FIFO", Prefs(),
         [&] {
             fs::remove(Prefs());
             ::mkfifo(Prefs().c_str(), 0600);
         },
         "it is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(ini, iniBefore);
        WriteFile(Prefs(), prefsBefore);
        c.arrange();
        h.ui.errors.clear();
        EXPECT_EQ(Import(), MailImportOutcome::Failed);
        ASSERT_EQ(h.ui.errors.size(), 1u);
        EXPECT_NE(h.ui.errors[0].find(c.file.string()), std::string::npos) << h.ui.errors[0];
        EXPECT_NE(h.ui.errors[0].find(c.reason), std::string::npos) << h.ui.errors[0];
        EXPECT_FALSE(fs::exists(Copy()));
        fs::remove(c.file);
    }
}

TEST_F(ThunderbirdImportTest, RelativeProfilePathMustStayInTheThunderbirdFolder) {
    const fs::path outside = h.env.Root() / "outside";
    fs::create_directories(outside);
    fs::copy_file(DataFile("tb_prefs_neither.js"), outside / "prefs.js");
    UsePrefs("tb_prefs_neither.js");
    struct Case {
        std::string ini;
        bool imported;
    };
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
        EXPECT_EQ(ReadFile(outside / "prefs.js"), ReadFile(DataFile("tb_prefs_neither.js")));
        if (c.imported) {
            EXPECT_EQ(outcome, MailImportOutcome::Imported);
            continue;
        }
        EXPECT_EQ(outcome, MailImportOutcome::Failed);
        ASSERT_EQ(h.ui.errors.size(), 1u);
        EXPECT_NE(h.ui.errors[0].find("leaves the Thunderbird folder"), std::string::npos) << h.ui.errors[0];
    }
}

TEST_F(ThunderbirdImportTest, AbsoluteProfileOutsideTheFolderIsUsed) {
    const fs::path elsewhere = h.env.Root() / "profiles" / "work";
    fs::create_directories(elsewhere);
    fs::copy_file(DataFile("tb_prefs_sig_file_only.js"), elsewhere / "prefs.js");
    WriteFile(TbFolder() / "profiles.ini",
              "[Profile0]\nName=work\nIsRelative=0\nPath=" + elsewhere.string() + "\nDefault=1\n");
    ASSERT_EQ(Import(), MailImportOutcome::Imported);
    EXPECT_EQ(ReadFile(elsewhere / "prefs.js"),
              CrLf({kHeader, kSigFileHtm, kFullName, kIdentities, kAccounts}));
}

TEST_F(ThunderbirdImportTest, LiveThunderbirdHoldingTheProfileRefuses) {
    UsePrefs("tb_prefs_in_place.js");
    const std::string before = ReadFile(Prefs());
    h.system.processes[4242] = "thunderbird";
    fs::create_symlink("127.0.1.1:+4242", ProfileDir() / "lock");

    EXPECT_EQ(Import(), MailImportOutcome::ProfileInUse);
    EXPECT_EQ(ReadFile(Prefs()), before);
    EXPECT_FALSE(fs::exists(Copy()));
    ASSERT_EQ(h.ui.boxes.size(), 2u);
    EXPECT_EQ(h.ui.boxes[1].icon, MsgIcon::Error);
    EXPECT_NE(h.ui.boxes[1].text.find("Close Thunderbird"), std::string::npos);

    h.system.processes.clear(); // the lock stays behind, as after a crash
    EXPECT_EQ(Import(), MailImportOutcome::Imported);
}

TEST_F(ThunderbirdImportTest, LockNotNamingALiveThunderbirdDoesNotRefuse) {
    h.system.processes[4243] = "sleeper";
    const std::string targets[] = {
        "127.0.1.1:+4243",      // alive, but not Thunderbird
        "127.0.1.1:+999999999", // no such process
        "garbage",
    };
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        fs::remove(Prefs());
        fs::remove(ProfileDir() / "lock");
        UsePrefs("tb_prefs_neither.js");
        fs::create_symlink(target, ProfileDir() / "lock");
        EXPECT_FALSE(ProfileInUse(ProfileDir(), h.system));
        EXPECT_EQ(Import(), MailImportOutcome::Imported);
    }
}

TEST_F(ThunderbirdImportTest, FlatpakProfileReadsACopyTheGeneratorKeepsCurrent) {
    fs::remove_all(TbFolder());
    const fs::path profile = Home() / ".var/app/eu.betterbird.Betterbird/.thunderbird/p.default";
    fs::create_directories(profile);
    WriteFile(profile.parent_path() / "profiles.ini", "[Profile0]\nPath=p.default\n");
    fs::copy_file(DataFile("tb_prefs_in_place.js"), profile / "prefs.js");
    const fs::path sigs = h.env.Root() / "sigs";
    fs::create_directories(sigs);
    WriteFile(sigs / "SIG_nb_default.htm", "<p>Sunny</p>");

    ASSERT_EQ(Import(true, false, sigs.string() + "/"), MailImportOutcome::Imported);
    const std::string prefs = ReadFile(profile / "prefs.js");
    EXPECT_NE(prefs.find(R"(user_pref("mail.identity.id1.sig_file", ")" +
                         (profile / "nimbrel-signature.htm").string() + "\");\r\n" +
                         R"(user_pref("mail.identity.id1.sig_file-rel", "[ProfD]nimbrel-signature.htm");)"),
              std::string::npos)
        << prefs;
    EXPECT_NE(prefs.find(R"(user_pref("mail.identity.id2.sig_file-rel", "[ProfD]../other.txt");)"),
              std::string::npos);
    EXPECT_EQ(ReadFile(profile / "nimbrel-signature.htm"), "<p>Sunny</p>");

    WriteFile(sigs / "SIG_nb_default.htm", "<p>Rain</p>");
    Options settings;
    settings.SigFolder = sigs.string() + "/";
    EXPECT_TRUE(RefreshThunderbirdSignatureCopies(settings).empty());
    EXPECT_EQ(ReadFile(profile / "nimbrel-signature.htm"), "<p>Rain</p>");

    // Undo takes the copy away and the generator no longer writes it.
    const SetupResult undone = Undo();
    ASSERT_EQ(undone.Outcome, MailImportOutcome::Imported) << undone.Message;
    EXPECT_EQ(ReadFile(profile / "prefs.js"), ReadFile(DataFile("tb_prefs_in_place.js")));
    EXPECT_FALSE(fs::exists(profile / "nimbrel-signature.htm"));
    RefreshThunderbirdSignatureCopies(settings);
    EXPECT_FALSE(fs::exists(profile / "nimbrel-signature.htm"));
}

std::string Lf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// tb_prefs_in_place.js set up, then written back by Thunderbird: sorted, LF
// ends, its own header, sig_file-rel for the path Nimbrel set, and an
// account added in Thunderbird.
const std::vector<std::string> kRewrittenByThunderbird = {
    "// Mozilla User Preferences",
    "",
    "// DO NOT EDIT THIS FILE.",
    R"(user_pref("mail.account.account1.identities", "id1");)",
    R"(user_pref("mail.account.account3.identities", "id3");)",
    R"(user_pref("mail.accountmanager.accounts", "account1,account3");)",
    R"(user_pref("mail.identity.id1.attach_signature", true);)",
    R"(user_pref("mail.identity.id1.fullName", "Ann Example");)",
    R"(user_pref("mail.identity.id1.sig_file", "/home/ann/sigs/SIG_nb_default.htm");)",
    R"(user_pref("mail.identity.id1.sig_file-rel", "[ProfD]../../sigs/SIG_nb_default.htm");)",
    R"(user_pref("mail.identity.id2.sig_file", "/home/ann/other.txt");)",
    R"(user_pref("mail.identity.id2.sig_file-rel", "[ProfD]../other.txt");)",
    R"(user_pref("mail.identity.id3.fullName", "New");)",
};

// The same after undo: id1 as it was, everything else as Thunderbird wrote it.
const std::vector<std::string> kUndoneInThunderbirdsForm = {
    "// Mozilla User Preferences",
    "",
    "// DO NOT EDIT THIS FILE.",
    R"(user_pref("mail.account.account1.identities", "id1");)",
    R"(user_pref("mail.account.account3.identities", "id3");)",
    R"(user_pref("mail.accountmanager.accounts", "account1,account3");)",
    R"(user_pref("mail.identity.id1.attach_signature", false);)",
    R"(user_pref("mail.identity.id1.fullName", "Ann Example");)",
    R"(user_pref("mail.identity.id1.sig_file", "/home/ann/old/sig.txt");)",
    R"(user_pref("mail.identity.id1.sig_file-rel", "[ProfD]../old/sig.txt");)",
    R"(user_pref("mail.identity.id2.sig_file", "/home/ann/other.txt");)",
    R"(user_pref("mail.identity.id2.sig_file-rel", "[ProfD]../other.txt");)",
    R"(user_pref("mail.identity.id3.fullName", "New");)",
};

bool ThunderbirdSetUp(const test::FakeSystemState& system) {
    return AllClientStatuses(system).front().SetUp;
}

TEST_F(ThunderbirdImportTest, UndoAfterThunderbirdRewroteThePrefs) {
    struct Case {
        const char* what;
        bool secondImport; // a set-up with --text after Thunderbird's rewrite
        std::string after;
    };
    const Case cases[] = {
        {"rewrite, undo", false, Lf(kUndoneInThunderbirdsForm)},
        {"rewrite, set-up again, undo", true, CrLf(kUndoneInThunderbirdsForm)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(Prefs());
        UsePrefs("tb_prefs_in_place.js");
        ASSERT_EQ(Import(), MailImportOutcome::Imported);
        WriteFile(Prefs(), Lf(kRewrittenByThunderbird));
        EXPECT_TRUE(ThunderbirdSetUp(h.system));
        if (c.secondImport) {
            ASSERT_EQ(Import(false), MailImportOutcome::Imported);
            EXPECT_NE(ReadFile(Prefs()).find(kSigFileTxt), std::string::npos);
        }
        const SetupResult undone = Undo();
        ASSERT_EQ(undone.Outcome, MailImportOutcome::Imported) << undone.Message;
        EXPECT_EQ(ReadFile(Prefs()), c.after) << undone.Message;
        EXPECT_FALSE(ThunderbirdSetUp(h.system));
    }
}

TEST_F(ThunderbirdImportTest, UndoLeavesTheSignatureTheUserPickedSince) {
    UsePrefs("tb_prefs_in_place.js");
    ASSERT_EQ(Import(), MailImportOutcome::Imported);
    std::vector<std::string> picked = kRewrittenByThunderbird;
    picked[8] = R"(user_pref("mail.identity.id1.sig_file", "/home/ann/mine.txt");)";
    picked[9] = R"(user_pref("mail.identity.id1.sig_file-rel", "[ProfD]../mine.txt");)";
    WriteFile(Prefs(), Lf(picked));

    const SetupResult undone = Undo();
    ASSERT_EQ(undone.Outcome, MailImportOutcome::Imported);
    std::vector<std::string> expected = picked;
    expected[6] = R"(user_pref("mail.identity.id1.attach_signature", false);)";
    EXPECT_EQ(ReadFile(Prefs()), Lf(expected));
    EXPECT_NE(undone.Message.find("mail.identity.id1.sig_file in " + Prefs().string() +
                                  " was changed after Nimbrel set it up and is left as it is."),
              std::string::npos)
        << undone.Message;
}

// A set-up of the default identity, then one of every identity: undo puts
// both identities back as they were before the first.
TEST_F(ThunderbirdImportTest, UndoAfterASecondSetUpOfEveryIdentity) {
    const std::string before = Lf({kHeader, R"(user_pref("mail.account.account1.identities", "id1");)",
                                   R"(user_pref("mail.account.account2.identities", "id2");)",
                                   R"(user_pref("mail.accountmanager.accounts", "account1,account2");)",
                                   R"(user_pref("mail.identity.id1.attach_signature", false);)",
                                   R"(user_pref("mail.identity.id2.sig_file", "/home/ann/two.txt");)",
                                   R"(user_pref("mail.identity.id2.sig_file-rel", "[ProfD]../two.txt");)"});
    WriteFile(Prefs(), before);
    ASSERT_EQ(Import(), MailImportOutcome::Imported);
    EXPECT_EQ(ReadFile(Prefs()).find("mail.identity.id2.attach_signature"), std::string::npos);
    WriteFile(Prefs(), ReadFile(Prefs()) + "user_pref(\"mail.identity.id2.fullName\", \"Two\");\r\n");
    ASSERT_EQ(Import(false, true), MailImportOutcome::Imported);
    EXPECT_NE(ReadFile(Prefs()).find(
                  R"(user_pref("mail.identity.id2.sig_file", "/home/ann/sigs/SIG_nb_default.txt");)"),
              std::string::npos);

    const SetupResult undone = Undo();
    ASSERT_EQ(undone.Outcome, MailImportOutcome::Imported) << undone.Message;
    // The preferences as before, the user's line kept; a line put back may sit
    // elsewhere among its identity's, which Thunderbird sorts when it writes.
    const auto sorted = [](std::vector<std::string> lines) {
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    EXPECT_EQ(sorted(SplitLines(ReadFile(Prefs()))),
              sorted(SplitLines(before + "user_pref(\"mail.identity.id2.fullName\", \"Two\");\n")))
        << undone.Message;
}

// The identity Thunderbird signs with, never one that does not exist.
TEST(ThunderbirdPrefs, ChoosesTheIdentityOfTheDefaultAccount) {
    const std::string accounts =
        R"(user_pref("mail.accountmanager.accounts", "account1,account2,account3");)";
    const std::string local = R"(user_pref("mail.account.account1.server", "server1");)";
    const std::string second = R"(user_pref("mail.account.account2.identities", "id2,id4");)";
    const std::string third = R"(user_pref("mail.account.account3.identities", "id3");)";
    struct Case {
        std::vector<std::string> prefs;
        bool all;
        std::vector<std::string> chosen;
    };
    const Case cases[] = {
        {{accounts, local, second, third, R"(user_pref("mail.accountmanager.defaultaccount", "account3");)"},
         false,
         {"id3"}},
        {{accounts, local, second, third}, false, {"id2"}}, // no default: the first account with an identity
        {{accounts, local, second, third, R"(user_pref("mail.accountmanager.defaultaccount", "gone");)"},
         false,
         {"id2"}},
        {{accounts, local, second, third}, true, {"id2", "id4", "id3"}},
        {{accounts, local}, false, {}},
        {{R"(user_pref("mail.identity.id1.fullName", "Ann");)"}, false, {}},
        {{accounts, R"(user_pref("mail.account.account2.identities", "id"x,id5");)"}, false, {"id5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefs.back());
        EXPECT_EQ(ChooseIdentities(c.prefs, c.all), c.chosen);
    }
}

TEST_F(ThunderbirdImportTest, SetsUpTheDefaultAccountsIdentityOnly) {
    WriteFile(Prefs(), Lf({kHeader, R"(user_pref("mail.account.account2.identities", "id2");)",
                           R"(user_pref("mail.accountmanager.accounts", "account2");)",
                           R"(user_pref("mail.accountmanager.defaultaccount", "account2");)",
                           R"(user_pref("mail.identity.id2.fullName", "Ann");)"}));
    ASSERT_EQ(Import(), MailImportOutcome::Imported);
    const std::string prefs = ReadFile(Prefs());
    EXPECT_NE(prefs.find(R"(user_pref("mail.identity.id2.sig_file", "/home/ann/sigs/SIG_nb_default.htm");)"),
              std::string::npos);
    EXPECT_EQ(prefs.find("mail.identity.id1."), std::string::npos) << prefs;

    // No account with an identity: nothing is written.
    WriteFile(Prefs(), Lf({kHeader, kFullName}));
    h.ui.boxes.clear();
    EXPECT_EQ(Import(), MailImportOutcome::NotFound);
    EXPECT_EQ(ReadFile(Prefs()), Lf({kHeader, kFullName}));
    EXPECT_NE(h.ui.boxes.back().text.find("names no account with an identity"), std::string::npos);
}

TEST(ThunderbirdFolders, FirstExistingFolderWinsAndSandboxesAreKnown) {
    test::TempDir home;
    EXPECT_FALSE(FindThunderbirdFolder(home.Path()));
    fs::create_directories(home / ".var/app/eu.betterbird.Betterbird/.thunderbird");
    auto found = FindThunderbirdFolder(home.Path());
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->Sandboxed);
    fs::create_directories(home / ".var/app/net.thunderbird.Thunderbird/.thunderbird");
    found = FindThunderbirdFolder(home.Path());
    EXPECT_EQ(found->Path, (home / ".var/app/net.thunderbird.Thunderbird/.thunderbird").string() + "/");
    fs::create_directories(home / ".var/app/org.mozilla.Thunderbird/.thunderbird");
    EXPECT_EQ(FindThunderbirdFolder(home.Path())->Path,
              (home / ".var/app/org.mozilla.Thunderbird/.thunderbird").string() + "/");
    fs::create_directories(home / ".thunderbird");
    found = FindThunderbirdFolder(home.Path());
    EXPECT_EQ(found->Path, (home / ".thunderbird").string() + "/");
    EXPECT_FALSE(found->Sandboxed);
}

TEST(ThunderbirdProfiles, ProfileThunderbirdStartsWith) {
    struct Case {
        const char* ini;
        std::optional<std::string> path;
        bool relative;
    };
    const Case cases[] = {
        // The install section wins over Default=1; IsRelative comes from the profile it names.
        {"[Profile0]\nPath=/abs/p\nIsRelative=0\n[Profile1]\nPath=q\nDefault=1\n[InstallAB]\nDefault=/abs/"
         "p\n",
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
        ASSERT_EQ(profile.has_value(), c.path.has_value());
        if (profile) {
            EXPECT_EQ(profile->Path, *c.path);
            EXPECT_EQ(profile->IsRelative, c.relative);
        }
    }
}

TEST(ThunderbirdPrefs, SigFilePathIsEscapedForThePreferenceString) {
    struct Case {
        const char* folder;
        bool html;
        const char* expected;
    };
    const Case cases[] = {
        {R"(C:\Sig\)", true, R"(user_pref("mail.identity.id1.sig_file", "C:\\Sig\\SIG_nb_default.htm");)"},
        {"/home/ann/my \"sigs\"/", false,
         R"(user_pref("mail.identity.id1.sig_file", "/home/ann/my \"sigs\"/SIG_nb_default.txt");)"},
        {"/tmp/a\nb/", true, R"(user_pref("mail.identity.id1.sig_file", "/tmp/a\nb/SIG_nb_default.htm");)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SigFileLine({c.folder, c.html}, "id1"), c.expected);
}

} // namespace
} // namespace nimbrel
