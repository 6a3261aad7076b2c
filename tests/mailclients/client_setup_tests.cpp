/*
 * Runs the set-up of several mail clients against configuration files in an isolated environment.
 * SetUpMailClient edits a client's file so that it names the generated signature, and
 * UndoMailClient puts back the copy kept from before the first set-up. Comparisons are made on
 * whole files, so a changed line end, blank line or comment counts as a failure. Further tests
 * cover refusals, the extra links and files some clients need, process detection, and the
 * text-editing functions called directly on strings.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "mailclients/ClawsSetup.h"
#include "mailclients/EvolutionSetup.h"
#include "mailclients/MailClientSetup.h"
#include "mailclients/MuttSetup.h"
#include "platform/RunningProcess.h"
#include "tests/TestSupport.h"

namespace nimbrel {
namespace {
namespace fs = std::filesystem;
using test::IsolatedEnvironment;
using test::ReadFile;
using test::WriteFile;

// A folder whose name holds what each format must escape or quote.
constexpr const char* kFolder = "/srv/it's \"$x`y`\\#;/";

// One client's file before and after a set-up, both given in full.
struct FormatCase {
    const char* client;
    // The test makes the parent folders itself, so a new row needs only the path.
    const char* file; // below the isolated root
    const char* before;
    // Passed on to SetUpMailClient. With true, as in the aerc row, both accounts get the
    // signature; with false, the claws-mail and kmail rows change only the default one.
    bool all;
    // Expected text for a plain-text signature in kFolder, with the folder written by that
    // format's own quoting rules.
    const char* after;
};

// The same folder needs different treatment per format. Mutt puts a backslash before the double
// quote, dollar, backtick and backslash; aerc takes the path raw inside triple quotes; Claws Mail
// takes it raw to the line end; KMail doubles the backslash and loses the [$e] mark, so the dollar
// stays literal. Geary and Evolution hold no path here: Geary's signature entry is emptied and
// Evolution's names a signature source. The rows also hold details that must survive: a
// commented-out entry, a missing final line end, a lone CR LF.
const FormatCase kCases[] = {
    {"mutt", "home/.muttrc",
     "# mutt\nset realname=\"Ann\"\nset signature=\"~/.sig\"   # the old one\nsource `echo "
     "~/.mutt/aliases`\n",
     false,
     "# mutt\nset realname=\"Ann\"\nset signature=\"~/.sig\"   # the old one\nsource `echo ~/.mutt/aliases`\n"
     "# >>> Nimbrel weather signature: nimbrel-cli import mutt --undo takes it out\n"
     "set signature=\"/srv/it's \\\"\\$x\\`y\\`\\\\#;/SIG_nb_default.txt\"\n"
     "# <<< Nimbrel weather signature\n"},
    {"aerc", "config/aerc/accounts.conf",
     "# aerc accounts\n[Work]\nsource = imaps://ann@work.example\n# signature-file = ~/old\n"
     "from = Ann <ann@work.example>\n\n; home\n[Home]\nsource = maildir://~/Mail\nsignature-file = "
     "~/.sig-home",
     true,
     "# aerc accounts\n[Work]\nsource = imaps://ann@work.example\n# signature-file = ~/old\n"
     "from = Ann <ann@work.example>\nsignature-file = \"\"\"/srv/it's "
     "\"$x`y`\\#;/SIG_nb_default.txt\"\"\"\n\n; home\n"
     "[Home]\nsource = maildir://~/Mail\nsignature-file = \"\"\"/srv/it's "
     "\"$x`y`\\#;/SIG_nb_default.txt\"\"\""},
    {"claws-mail", "home/.claws-mail/accountrc",
     "[Account: 1]\naccount_name=work\nis_default=0\nsignature_type=2\nsignature_path=\n\n"
     "[Account: 2]\naccount_name=home\nis_default=1\n",
     false,
     "[Account: 1]\naccount_name=work\nis_default=0\nsignature_type=2\nsignature_path=\n\n"
     "[Account: 2]\naccount_name=home\nis_default=1\nauto_signature=1\n"
     "signature_path=/srv/it's \"$x`y`\\#;/SIG_nb_default.txt\nsignature_type=0\n"},
    {"kmail", "config/emailidentities",
     "[General]\nDefault Identity=2002\n\n[Identity #0]\nIdentity=Work\nuoid=1001\n"
     "Inline Signature=Ann\\nWork $ unit\nSignature Type=inline\n\n"
     "[Identity #1]\r\nIdentity=Home\nuoid=2002\nSignature File[$e]=$HOME/old.sig\nSignature Type=file\n",
     false,
     "[General]\nDefault Identity=2002\n\n[Identity #0]\nIdentity=Work\nuoid=1001\n"
     "Inline Signature=Ann\\nWork $ unit\nSignature Type=inline\n\n"
     "[Identity #1]\r\nIdentity=Home\nuoid=2002\nSignature File=/srv/it's \"$x`y`\\\\#;/SIG_nb_default.txt\n"
     "Signature Type=file\nSignature Enabled=true\n"},
    {"geary", "config/geary/account_01/geary.ini",
     "[Metadata]\nversion=1\n\n[Account]\nordinal=2\nnickname=Work\nuse_signature=false\nsignature="
     "Ann\\nWork\n",
     false, "[Metadata]\nversion=1\n\n[Account]\nordinal=2\nnickname=Work\nuse_signature=true\nsignature=\n"},
    {"evolution", "config/evolution/sources/1a2b.source",
     "[Data Source]\nDisplayName=ann@work.example\nEnabled=true\nParent=\n\n"
     "[Mail Identity]\nAddress=ann@work.example\nName=Ann\nSignatureUid=none\n",
     false,
     "[Data Source]\nDisplayName=ann@work.example\nEnabled=true\nParent=\n\n"
     "[Mail Identity]\nAddress=ann@work.example\nName=Ann\nSignatureUid=nimbrel-weather\n"},
};

TEST(ClientSetup, SetsUpEachFormatAndUndoesByteForByte) {
    for (const FormatCase& c : kCases) {
        SCOPED_TRACE(c.client);
        // A new environment for each row, so one client's files and kept copies can't affect the
        // next.
        IsolatedEnvironment env;
        const fs::path file = env.Root() / c.file;
        fs::create_directories(file.parent_path());
        WriteFile(file, c.before);
        // Rights of 0600 are set on purpose: a file written anew would normally get wider ones,
        // and these files can hold account data.
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
        // The lookup returns a pointer that is used unchecked, so the client name in a row has to
        // be one that FindConfigFileClient knows.
        const MailClientKind& client = *FindConfigFileClient(c.client);

        const SetupResult done = SetUpMailClient(client, {kFolder, false}, c.all);
        // An ASSERT ends the whole test, so the rows after a failing one don't run.
        ASSERT_EQ(done.Outcome, MailImportOutcome::Imported) << done.Message;
        EXPECT_EQ(ReadFile(file), c.after);
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_TRUE(StatusOf(client).SetUp);

        // A second set-up keeps the first copy: undo still gives the original.
        ASSERT_EQ(SetUpMailClient(client, {kFolder, true}, c.all).Outcome, MailImportOutcome::Imported);
        // The second set-up asked for HTML, so the file may differ from the first result by now.
        // Undo must go back past both set-ups.
        const SetupResult undone = UndoMailClient(client);
        // Undo reports success with the same Imported value that a set-up uses.
        ASSERT_EQ(undone.Outcome, MailImportOutcome::Imported) << undone.Message;
        EXPECT_EQ(ReadFile(file), c.before);
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_FALSE(StatusOf(client).SetUp);
    }
}

// Passes true for all, so the account with is_default=0 gets the entries too; the claws-mail row
// of the table above covers the default-only side.
TEST(ClientSetup, DefaultIdentityOnlyWithoutAll) {
    IsolatedEnvironment env;
    const fs::path rc = env.Root() / "home/.claws-mail/accountrc";
    fs::create_directories(rc.parent_path());
    WriteFile(rc, "[Account: 1]\nis_default=0\n\n[Account: 2]\nis_default=1\n");
    ASSERT_EQ(SetUpMailClient(*FindConfigFileClient("claws-mail"), {"/s/", false}, true).Outcome,
              MailImportOutcome::Imported);
    // New entries go to the end of their own section, ahead of the blank line, so Account 2 keeps
    // its distance from Account 1.
    EXPECT_EQ(ReadFile(rc),
              "[Account: 1]\nis_default=0\nauto_signature=1\nsignature_path=/s/SIG_nb_default.txt\n"
              "signature_type=0\n\n[Account: 2]\nis_default=1\nauto_signature=1\n"
              "signature_path=/s/SIG_nb_default.txt\nsignature_type=0\n");
}

TEST(ClientSetup, UndoLeavesAFileChangedSinceAndSaysWhere) {
    IsolatedEnvironment env;
    const fs::path conf = env.ConfigHome() / "aerc/accounts.conf";
    fs::create_directories(conf.parent_path());
    WriteFile(conf, "[Work]\nsource = imaps://x\n");
    const MailClientKind& aerc = *FindConfigFileClient("aerc");
    ASSERT_EQ(SetUpMailClient(aerc, {"/s/", true}, false).Outcome, MailImportOutcome::Imported);
    // Stands for an edit by the user or the client after the set-up. Restoring the copy now would
    // throw that edit away.
    WriteFile(conf, "[Work]\nsource = imaps://changed\n");

    const SetupResult undone = UndoMailClient(aerc);
    EXPECT_EQ(ReadFile(conf), "[Work]\nsource = imaps://changed\n");
    EXPECT_NE(undone.Message.find("was changed after Nimbrel set it up"), std::string::npos)
        << undone.Message;
    // The message points to the kept copy, so the user can merge by hand.
    EXPECT_NE(undone.Message.find(".orig"), std::string::npos) << undone.Message;
    EXPECT_TRUE(StatusOf(aerc).SetUp); // the copy from before stays
}

// Missing files or accounts give NotFound, and a folder that can't be used gives Failed. None of
// these calls may write to the file.
TEST(ClientSetup, RefusalsNameTheReason) {
    IsolatedEnvironment env;
    const MailClientKind& aerc = *FindConfigFileClient("aerc");
    const SetupResult missing = SetUpMailClient(aerc, {"/s/", true}, false);
    EXPECT_EQ(missing.Outcome, MailImportOutcome::NotFound);
    EXPECT_NE(missing.Message.find((env.ConfigHome() / "aerc/accounts.conf").string()), std::string::npos);

    const fs::path conf = env.ConfigHome() / "aerc/accounts.conf";
    fs::create_directories(conf.parent_path());
    WriteFile(conf, "# no accounts yet\n");
    // The file exists now but has no account section that could take the entry.
    EXPECT_EQ(SetUpMailClient(aerc, {"/s/", true}, false).Outcome, MailImportOutcome::NotFound);
    // A relative folder is refused. The file still has no account, so Failed instead of NotFound
    // shows that the folder is judged first.
    EXPECT_EQ(SetUpMailClient(aerc, {"sigs/", true}, false).Outcome, MailImportOutcome::Failed);
    // A line break in the folder name would end the entry early and add a section called [Evil] to
    // the user's file.
    EXPECT_EQ(SetUpMailClient(aerc, {"/s\n[Evil]\n", true}, false).Outcome, MailImportOutcome::Failed);
    EXPECT_EQ(ReadFile(conf), "# no accounts yet\n");
    // The refused set-ups kept no copy, so there is nothing to undo.
    EXPECT_EQ(UndoMailClient(aerc).Outcome, MailImportOutcome::NotFound);
}

// Geary's set-up relies on a link at ~/.signature, a path the user may already be using. It may
// create that link or redirect its own, but not replace a user's file.
TEST(ClientSetup, GearyLinksSignatureOnlyWhenFreeOrOurs) {
    IsolatedEnvironment env;
    const fs::path ini = env.ConfigHome() / "geary/account_01/geary.ini";
    fs::create_directories(ini.parent_path());
    WriteFile(ini, "[Account]\nnickname=Work\n");
    const fs::path link = env.Root() / "home/.signature";
    const MailClientKind& geary = *FindConfigFileClient("geary");

    WriteFile(link, "-- \nAnn's own\n");
    EXPECT_EQ(SetUpMailClient(geary, {"/s/", true}, false).Outcome, MailImportOutcome::Failed);
    // The refusal must come before the account file is edited, or Geary would be left half set up.
    EXPECT_EQ(ReadFile(ini), "[Account]\nnickname=Work\n");

    fs::remove(link);
    ASSERT_EQ(SetUpMailClient(geary, {"/s/", true}, false).Outcome, MailImportOutcome::Imported);
    // read_symlink returns the stored target without following it, so /s/ need not exist. The
    // target ends in .txt although HTML was asked for.
    EXPECT_EQ(fs::read_symlink(link), "/s/SIG_nb_default.txt");
    // The link now points to a Nimbrel signature, so a set-up with another folder may redirect it.
    ASSERT_EQ(SetUpMailClient(geary, {"/t/", true}, false).Outcome, MailImportOutcome::Imported);
    EXPECT_EQ(fs::read_symlink(link), "/t/SIG_nb_default.txt");
    UndoMailClient(geary);
    // is_symlink looks at the link itself. exists would follow it and could report false for a
    // link that is still there but leads nowhere.
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(ReadFile(ini), "[Account]\nnickname=Work\n");
}

// Evolution needs three things to fit together: an identity that names the signature, a source
// file that describes it, and a link that supplies its text. The test follows the last two through
// set-up and undo.
TEST(ClientSetup, EvolutionSignatureSourceFollowsTheDefaultSignature) {
    IsolatedEnvironment env;
    const fs::path sources = env.ConfigHome() / "evolution/sources";
    fs::create_directories(sources);
    // The account source only refers to the identity by IdentityUid; the signature entry belongs
    // in id.source, so this file must stay as it is.
    WriteFile(sources / "acct.source", "[Data Source]\nDisplayName=imap\n\n[Mail Account]\nIdentityUid=id\n");
    WriteFile(sources / "id.source", "[Data Source]\nDisplayName=Ann\n\n[Mail Identity]\nName=Ann\n");
    const MailClientKind& evolution = *FindConfigFileClient("evolution");
    ASSERT_EQ(SetUpMailClient(evolution, {"/s/", true}, false).Outcome, MailImportOutcome::Imported);
    EXPECT_EQ(ReadFile(sources / "nimbrel-weather.source"), EvolutionSignatureSource(true));
    EXPECT_NE(ReadFile(sources / "nimbrel-weather.source").find("DisplayName=Nimbrel weather"),
              std::string::npos);
    // With HTML asked for, the link leads to the .htm file; the name of the link equals the name
    // of the source file without its ending.
    EXPECT_EQ(fs::read_symlink(env.ConfigHome() / "evolution/signatures/nimbrel-weather"),
              "/s/SIG_nb_default.htm");
    EXPECT_EQ(ReadFile(sources / "acct.source"),
              "[Data Source]\nDisplayName=imap\n\n[Mail Account]\nIdentityUid=id\n");
    UndoMailClient(evolution);
    EXPECT_FALSE(fs::exists(sources / "nimbrel-weather.source"));
    EXPECT_FALSE(fs::is_symlink(env.ConfigHome() / "evolution/signatures/nimbrel-weather"));
}

// UserProcessRunning is given a made-up proc folder, so the result doesn't depend on what runs on
// the test machine.
TEST(ClientSetup, SeesOnlyLiveProcessesOfTheUser) {
    IsolatedEnvironment env;
    const fs::path proc = env.Root() / "proc";
    fs::create_directories(proc / "4242");
    fs::create_directories(proc / "self");
    // Linux keeps at most 15 characters of a process name in comm, so "evolution-source-registry"
    // shows up as "evolution-sourc".
    WriteFile(proc / "4242/comm", "evolution-sourc\n");
    WriteFile(proc / "self/comm", "aerc\n"); // not a process folder
    // The wanted name has to be cut to 15 characters as well, or it could never equal the comm
    // text.
    EXPECT_TRUE(UserProcessRunning({"evolution-source-registry"}, proc));
    EXPECT_FALSE(UserProcessRunning({"aerc"}, proc));
    // "evolution" is only the beginning of the name in comm. Accepting prefixes would take the
    // registry for the mail program itself.
    EXPECT_FALSE(UserProcessRunning({"evolution"}, proc));
}

} // namespace
} // namespace nimbrel

namespace nimbrel {
namespace {

// An unfinished marker is the user's text: the block appended after it must
// not swallow the lines between the two on the next set-up.
TEST(MuttSetup, UnfinishedMarkerStaysTheUsersAcrossSetUps) {
    // A start marker without an end marker, followed by a line of the user's own.
    const std::string before = "# >>> Nimbrel weather signature\nset editor=vim\n";
    const std::string once = SetMuttSignature(before, "/s/SIG_nb_default.txt", "mutt");
    EXPECT_TRUE(once.starts_with(before));
    // After the first call the text holds two start markers and one end marker. Pairing the first
    // start with that end would delete "set editor=vim"; only the complete block may be replaced.
    EXPECT_EQ(SetMuttSignature(once, "/s/SIG_nb_default.txt", "mutt"), once);
}

} // namespace
} // namespace nimbrel

namespace nimbrel {
namespace {

// A set-up again over a CR LF muttrc keeps its line ends: nothing changes.
TEST(MuttSetup, SetUpAgainKeepsCrLfLineEnds) {
    const std::string once = SetMuttSignature("set editor=vim\r\n", "/s/SIG_nb_default.txt", "mutt");
    // The added block takes over the CR LF ends found in the file, down to its closing marker.
    EXPECT_NE(once.find("# <<< Nimbrel weather signature\r\n"), std::string::npos);
    // The markers must be recognised with a CR behind them, otherwise this call would append a
    // second block.
    EXPECT_EQ(SetMuttSignature(once, "/s/SIG_nb_default.txt", "mutt"), once);
}

} // namespace
} // namespace nimbrel

namespace nimbrel {
namespace {

// Two accounts under one name: each gets its own three entries, and a
// set-up again changes nothing.
TEST(ClawsSetup, SameNamedAccountsEachGetTheirOwnEntries) {
    // The section headers are identical, so looking a section up by its name would reach the first
    // account twice and the second never.
    const std::string once =
        SetClawsSignature("[Account: 2]\nname=a\n[Account: 2]\nname=b\n", "/s/SIG_nb_default.txt", true);
    EXPECT_EQ(once, "[Account: 2]\nname=a\nauto_signature=1\nsignature_path=/s/SIG_nb_default.txt\n"
                    "signature_type=0\n[Account: 2]\nname=b\nauto_signature=1\n"
                    "signature_path=/s/SIG_nb_default.txt\nsignature_type=0\n");
    // The entries are now present in both sections and must be replaced where they stand, not
    // added again.
    EXPECT_EQ(SetClawsSignature(once, "/s/SIG_nb_default.txt", true), once);
}

} // namespace
} // namespace nimbrel
