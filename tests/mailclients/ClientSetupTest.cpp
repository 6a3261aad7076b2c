/*
 * Runs set-up, status and undo of each mail client against real files below an isolated root, and
 * compares the files as text. The table-driven tests write a client's configuration, set it up
 * through SetUpIn, change the file as a user or the client itself might, and expect UndoIn to put
 * back the old values and nothing else. What links a set-up to its undo is the record seen through
 * SetupJournal, so the order is always file, set-up, change, undo. The tests at the end skip the
 * files and call the text functions directly: signature writers, escaping, locators and the
 * record's text form.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <sys/stat.h>

#include "mailclients/ClawsSetup.h"
#include "mailclients/EvolutionSetup.h"
#include "mailclients/KMailSetup.h"
#include "mailclients/MailClients.h"
#include "mailclients/MuttSetup.h"
#include "platform/RunningProcess.h"
#include "tests/TestSupport.h"

namespace nimbrel {
namespace {
namespace fs = std::filesystem;
using test::CoreHarness;
using test::IsolatedEnvironment;
using test::ReadFile;
using test::WriteFile;

// Throws on an unknown id instead of returning null, so a mistyped id in a table fails its test
// with the id in the message rather than crashing on the dereference.
const MailClient& Client(std::string_view id) {
    const MailClient* client = FindMailClient(id);
    if (!client)
        throw std::runtime_error("no client " + std::string(id));
    return *client;
}

// Builds new SetupPorts for every call, as UndoIn does, so no ports object lives on from a set-up
// to its undo. What undo knows has to come from the harness or from disk.
SetupResult SetUpIn(CoreHarness& h, const MailClient& client, const MailImportForm& form, bool all) {
    SetupPorts ports{h.ctx, std::nullopt};
    return SetUpClient(client, ports, form, all);
}

SetupResult UndoIn(CoreHarness& h, const MailClient& client) {
    SetupPorts ports{h.ctx, std::nullopt};
    return UndoClient(client, ports);
}

// Takes the harness's system object, not the ctx that set-up and undo work on. The tests call it
// after each change, because a status is a snapshot of the files at that moment.
MailClientStatus Status(CoreHarness& h, const MailClient& client) {
    return client.Status(client, h.system);
}

// A folder whose name holds what each format must escape or quote.
constexpr const char* kFolder = "/srv/it's \"$x`y`\\#;/";

// One client's file before and after a set-up with kFolder. `before` is also the text expected
// after undo, so it must hold whatever undo could get wrong: missing final line ends, mixed line
// ends, comments that look like settings.
struct FormatCase {
    const char* client;
    const char* file; // below the isolated root
    const char* before;
    // Passed on as the set-up's last argument: true sets up every account, false only the one the
    // client uses by default.
    bool all;
    const char* after;
};

// The same folder comes out differently in each format. In the muttrc a backslash goes before the
// double quote, $, ` and \, while ' # and ; stay bare. aerc gets the path between triple quotes,
// claws-mail gets it raw, and kmail doubles the backslash and loses the [$e] mark, so the $ in the
// path is not expanded. geary and evolution hold no path: only a switch or an id changes in the
// file shown.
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

// Undo must give back the exact bytes, so the rows include a file without a final line end (aerc)
// and a single CR LF header among LF lines (kmail).
TEST(ClientSetup, SetsUpEachFormatAndUndoesByteForByte) {
    for (const FormatCase& c : kCases) {
        SCOPED_TRACE(c.client);
        // A harness per row gives each client an empty root, so no record or file from an earlier
        // row can influence the next one.
        CoreHarness h;
        const IsolatedEnvironment& env = h.env;
        const fs::path file = env.Root() / c.file;
        fs::create_directories(file.parent_path());
        WriteFile(file, c.before);
        // Owner-only access stands out from what a newly created file usually gets. If set-up or
        // undo replaced the file without carrying its mode over, the two permission checks below
        // would catch it.
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
        const MailClient& client = Client(c.client);

        const SetupResult done = SetUpIn(h, client, {kFolder, false}, c.all);
        // ASSERT returns from the whole test function, so a failed set-up also skips the rows
        // after it. The comparisons below use EXPECT and let the remaining rows run.
        ASSERT_EQ(done.Outcome, MailImportOutcome::Imported) << done.Message;
        EXPECT_EQ(ReadFile(file), c.after);
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_TRUE(Status(h, client).SetUp);

        // A second set-up keeps the first copy: undo still gives the original.
        ASSERT_EQ(SetUpIn(h, client, {kFolder, true}, c.all).Outcome, MailImportOutcome::Imported);
        const SetupResult undone = UndoIn(h, client);
        ASSERT_EQ(undone.Outcome, MailImportOutcome::Imported) << undone.Message;
        EXPECT_EQ(ReadFile(file), c.before);
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_FALSE(Status(h, client).SetUp);
    }
}

// Runs with `all` true and expects the entries in both accounts, the one with is_default=0
// included. The case with `all` false is the claws-mail row of kCases, where only [Account: 2]
// changes.
TEST(ClientSetup, DefaultIdentityOnlyWithoutAll) {
    CoreHarness h;
    const IsolatedEnvironment& env = h.env;
    const fs::path rc = env.Root() / "home/.claws-mail/accountrc";
    fs::create_directories(rc.parent_path());
    WriteFile(rc, "[Account: 1]\nis_default=0\n\n[Account: 2]\nis_default=1\n");
    ASSERT_EQ(SetUpIn(h, Client("claws-mail"), {"/s/", false}, true).Outcome, MailImportOutcome::Imported);
    // New keys go after the section's last key and before the blank line that separates it from
    // the next header, so the sections keep their spacing.
    EXPECT_EQ(ReadFile(rc),
              "[Account: 1]\nis_default=0\nauto_signature=1\nsignature_path=/s/SIG_nb_default.txt\n"
              "signature_type=0\n\n[Account: 2]\nis_default=1\nauto_signature=1\n"
              "signature_path=/s/SIG_nb_default.txt\nsignature_type=0\n");
}

// Text with its first `from` replaced by `to`, as a user's edit.
std::string Edited(std::string text, const std::string& from, const std::string& to) {
    // `from` is looked up in the file as the first set-up left it, not in the fixture's original
    // text, so it must be a piece that the set-up does not alter.
    const std::size_t at = text.find(from);
    if (at == std::string::npos)
        throw std::runtime_error("fixture lacks " + from);
    // A missing `from` stops the test. Returning the text unedited would let the row pass without
    // any user edit in it.
    return text.replace(at, from.size(), to);
}

// A file that is set up, edited by the user, set up again and then undone. `after` is therefore
// `before` with only the from/to edit applied.
struct EditCase {
    const char* client;
    const char* file; // below the isolated root
    const char* before;
    const char* from; // the user's edit between the two set-ups
    const char* to;
    // The first set-up always runs without `all`. Where this is true the second one reaches
    // further: in the kmail row it adds identity 1001 to the default 2002, and undo has to clear
    // both.
    bool secondAll;    // the second set-up's option
    const char* after; // after undo: the user's edit kept, Nimbrel's lines gone
};

// The rows mix absent and empty values, which undo must tell apart. In the claws-mail row
// signature_path was there but empty and must return as an empty entry, while auto_signature was
// absent and must vanish. The aerc row checks that an account's earlier signature-file comes back
// instead of merely being deleted.
const EditCase kEditCases[] = {
    {"mutt", "home/.muttrc", "set realname=\"T\"\n", "set realname=\"T\"\n",
     "set realname=\"T\"\nset editor=vim\n", false, "set realname=\"T\"\nset editor=vim\n"},
    {"aerc", "config/aerc/accounts.conf",
     "[Work]\nsource = imaps://x\n\n[Home]\nsource = maildir://~/Mail\nsignature-file = ~/.sig-home\n",
     "source = imaps://x", "source = imaps://y\nfrom = T <t@x>", true,
     "[Work]\nsource = imaps://y\nfrom = T <t@x>\n\n[Home]\nsource = maildir://~/Mail\nsignature-file = "
     "~/.sig-home\n"},
    {"claws-mail", "home/.claws-mail/accountrc",
     "[Account: 1]\naccount_name=work\nis_default=1\nsignature_type=2\nsignature_path=\n",
     "account_name=work", "account_name=office", false,
     "[Account: 1]\naccount_name=office\nis_default=1\nsignature_type=2\nsignature_path=\n"},
    {"kmail", "config/emailidentities",
     "[General]\nDefault Identity=2002\n\n[Identity #0]\nIdentity=Work\nuoid=1001\n\n[Identity #1]\n"
     "Identity=Home\nuoid=2002\nSignature Type=inline\nInline Signature=Ann\n",
     "Identity=Work", "Identity=Office", true,
     "[General]\nDefault Identity=2002\n\n[Identity #0]\nIdentity=Office\nuoid=1001\n\n[Identity #1]\n"
     "Identity=Home\nuoid=2002\nSignature Type=inline\nInline Signature=Ann\n"},
    {"geary", "config/geary/account_01/geary.ini",
     "[Metadata]\nversion=1\n\n[Account]\nnickname=Work\nuse_signature=false\nsignature=Ann\\nWork\n",
     "nickname=Work", "nickname=Office", false,
     "[Metadata]\nversion=1\n\n[Account]\nnickname=Office\nuse_signature=false\nsignature=Ann\\nWork\n"},
    {"evolution", "config/evolution/sources/1a2b.source",
     "[Data Source]\nDisplayName=ann@work.example\nEnabled=true\nParent=\n\n[Mail Identity]\n"
     "Address=ann@work.example\nName=Ann\nSignatureUid=none\n",
     "Name=Ann", "Name=Ann Example", false,
     "[Data Source]\nDisplayName=ann@work.example\nEnabled=true\nParent=\n\n[Mail Identity]\n"
     "Address=ann@work.example\nName=Ann Example\nSignatureUid=none\n"},
};

// After the edit the file no longer matches what the set-up wrote, so putting back a saved copy of
// the whole file would lose the user's change. Undo has to revert setting by setting.
TEST(ClientSetup, UndoAfterAnEditAndASecondSetUpKeepsTheEdit) {
    for (const EditCase& c : kEditCases) {
        SCOPED_TRACE(c.client);
        CoreHarness h;
        const IsolatedEnvironment& env = h.env;
        const fs::path file = env.Root() / c.file;
        fs::create_directories(file.parent_path());
        WriteFile(file, c.before);
        const MailClient& client = Client(c.client);

        ASSERT_EQ(SetUpIn(h, client, {"/s/", true}, false).Outcome, MailImportOutcome::Imported);
        WriteFile(file, Edited(ReadFile(file), c.from, c.to));
        // The other folder makes the second set-up replace its own earlier value. Undo must still
        // return to the value from before the first set-up, not to the /s/ path.
        ASSERT_EQ(SetUpIn(h, client, {"/t/", false}, c.secondAll).Outcome, MailImportOutcome::Imported);
        // Checks the edit before undo as well, so that a loss is pinned on the second set-up
        // rather than on the undo.
        EXPECT_NE(ReadFile(file).find(c.to), std::string::npos);
        EXPECT_TRUE(Status(h, client).SetUp);

        const SetupResult undone = UndoIn(h, client);
        ASSERT_EQ(undone.Outcome, MailImportOutcome::Imported) << undone.Message;
        EXPECT_EQ(ReadFile(file), c.after) << undone.Message;
        EXPECT_FALSE(Status(h, client).SetUp);
        // A complete undo uses up the record. That is why the second undo right after it finds
        // nothing to do and reports NotFound instead of touching the file again.
        EXPECT_FALSE(SetupJournal::ForClient(c.client).Exists());
        EXPECT_EQ(UndoIn(h, client).Outcome, MailImportOutcome::NotFound);
    }
}

// A file that the client saved again between set-up and undo, so its keys and sections may stand
// elsewhere than the set-up left them.
struct RewriteCase {
    const char* client;
    const char* file;
    const char* before;
    // Replaces the set-up's own output in the test, so it must hold exactly the values a set-up
    // with folder /s/ writes, such as /s/SIG_nb_default.txt. With any other value undo would take
    // the setting for one the user changed and leave it.
    const char* rewritten; // after the set-up, as the client writes the file back
    const char* after;
};

// The files as the clients write them back: their own key order, keys of
// their own added, a new account.
const RewriteCase kRewriteCases[] = {
    {"claws-mail", "home/.claws-mail/accountrc",
     "[Account: 1]\naccount_name=work\nis_default=1\nsignature_type=2\nsignature_path=\n",
     "[Account: 1]\naccount_name=work\nis_default=1\nname=Ann\naddress=ann@x\nsignature_type=0\n"
     "signature_path=/s/SIG_nb_default.txt\nauto_signature=1\nsig_sep=-- \n\n[Account: 2]\naccount_name=new\n"
     "is_default=0\n",
     "[Account: 1]\naccount_name=work\nis_default=1\nname=Ann\naddress=ann@x\nsignature_type=2\n"
     "signature_path=\nsig_sep=-- \n\n[Account: 2]\naccount_name=new\nis_default=0\n"},
    {"kmail", "config/emailidentities",
     "[General]\nDefault Identity=2002\n\n[Identity #0]\nIdentity=Work\nuoid=1001\n\n[Identity #1]\n"
     "Identity=Home\nuoid=2002\nSignature Type=inline\nInline Signature=Ann\n",
     "[General]\nDefault Identity=2002\n\n[Identity #0]\nIdentity=Work\nuoid=1001\n\n[Identity #1]\n"
     "Identity=Home\nInline Signature=Ann\nSignature Enabled=true\nSignature File=/s/SIG_nb_default.txt\n"
     "Signature Type=file\nuoid=2002\n",
     "[General]\nDefault Identity=2002\n\n[Identity #0]\nIdentity=Work\nuoid=1001\n\n[Identity #1]\n"
     "Identity=Home\nInline Signature=Ann\nSignature Type=inline\nuoid=2002\n"},
    // KMail wrote the identities back in another order, numbered anew.
    {"kmail", "config/emailidentities",
     "[General]\nDefault Identity=2002\n\n[Identity #0]\nIdentity=Work\nuoid=1001\n\n[Identity #1]\n"
     "Identity=Home\nuoid=2002\nSignature Type=inline\n",
     "[General]\nDefault Identity=2002\n\n[Identity #0]\nIdentity=Home\nSignature Enabled=true\n"
     "Signature File=/s/SIG_nb_default.txt\nSignature Type=file\nuoid=2002\n\n[Identity #1]\nIdentity=Work\n"
     "uoid=1001\n",
     "[General]\nDefault Identity=2002\n\n[Identity #0]\nIdentity=Home\nSignature Type=inline\nuoid=2002\n\n"
     "[Identity #1]\nIdentity=Work\nuoid=1001\n"},
    {"geary", "config/geary/account_01/geary.ini",
     "[Metadata]\nversion=1\n\n[Account]\nnickname=Work\nuse_signature=false\nsignature=Ann\\nWork\n",
     "[Metadata]\nversion=1\nstatus=1\n\n[Account]\nordinal=1\nuse_signature=true\nsignature=\nnickname="
     "Work\n",
     "[Metadata]\nversion=1\nstatus=1\n\n[Account]\nordinal=1\nuse_signature=false\nsignature=Ann\\nWork\n"
     "nickname=Work\n"},
    {"aerc", "config/aerc/accounts.conf", "[Work]\nsource = imaps://x\n",
     "[Work]\nsource = imaps://x\nsignature-file = /s/SIG_nb_default.txt\n\n[New]\nsource = imaps://n\n",
     "[Work]\nsource = imaps://x\n\n[New]\nsource = imaps://n\n"},
};

// Undo has to find settings by what identifies them, not by position. In the third row uoid=2002
// moves from [Identity #1] to [Identity #0]; its Signature Type must go back to inline there, and
// uoid 1001, now under #1, must stay untouched. A restored value keeps the place the client gave
// it, and keys or accounts the client added remain.
TEST(ClientSetup, UndoAfterTheClientRewroteTheFile) {
    for (const RewriteCase& c : kRewriteCases) {
        SCOPED_TRACE(c.client);
        CoreHarness h;
        const IsolatedEnvironment& env = h.env;
        const fs::path file = env.Root() / c.file;
        fs::create_directories(file.parent_path());
        WriteFile(file, c.before);
        const MailClient& client = Client(c.client);
        // Needed for the record it leaves; the file it writes is overwritten on the next line.
        ASSERT_EQ(SetUpIn(h, client, {"/s/", true}, false).Outcome, MailImportOutcome::Imported);
        WriteFile(file, c.rewritten);
        EXPECT_TRUE(Status(h, client).SetUp);

        const SetupResult undone = UndoIn(h, client);
        ASSERT_EQ(undone.Outcome, MailImportOutcome::Imported) << undone.Message;
        EXPECT_EQ(ReadFile(file), c.after) << undone.Message;
        EXPECT_FALSE(Status(h, client).SetUp);
    }
}

// The recorded value is the /s/ path, but the file now says ~/mine. Undo restores a setting only
// while it still holds what the set-up wrote, so the user's later choice wins over the original
// state.
TEST(ClientSetup, UndoLeavesAValueChangedSinceAndSaysSo) {
    CoreHarness h;
    const IsolatedEnvironment& env = h.env;
    const fs::path conf = env.ConfigHome() / "aerc/accounts.conf";
    fs::create_directories(conf.parent_path());
    WriteFile(conf, "[Work]\nsource = imaps://x\n");
    const MailClient& aerc = Client("aerc");
    ASSERT_EQ(SetUpIn(h, aerc, {"/s/", true}, false).Outcome, MailImportOutcome::Imported);
    WriteFile(conf, "[Work]\nsource = imaps://x\nsignature-file = ~/mine\n");
    // The key is present but its value is not the one set up, which is enough for the client to
    // count as not set up.
    EXPECT_FALSE(Status(h, aerc).SetUp);

    const SetupResult undone = UndoIn(h, aerc);
    // Leaving a changed value alone still counts as success. The message is the only sign that
    // something was not reverted, so the next check covers its wording, with key, section and
    // file.
    EXPECT_EQ(undone.Outcome, MailImportOutcome::Imported);
    EXPECT_EQ(ReadFile(conf), "[Work]\nsource = imaps://x\nsignature-file = ~/mine\n");
    EXPECT_NE(undone.Message.find("signature-file in [Work] in " + conf.string() +
                                  " was changed after Nimbrel set it up and is left as it is."),
              std::string::npos)
        << undone.Message;
}

// A set-up that cannot write leaves no record that undo would later restore.
// The muttrc links to a file in /proc, where no one can create a file.
TEST(ClientSetup, FailedSetUpLeavesNoRecord) {
    CoreHarness h;
    const IsolatedEnvironment& env = h.env;
    const fs::path home = env.Root() / "home";
    // The target exists, unlike the dangling link among the odd files below, so this case is about
    // the write failing. The home folder must already be there, since creating a link does not
    // make its parent folders.
    fs::create_symlink("/proc/version", home / ".muttrc");
    const MailClient& mutt = Client("mutt");
    const SetupResult failed = SetUpIn(h, mutt, {"/s/", true}, false);
    EXPECT_EQ(failed.Outcome, MailImportOutcome::Failed);
    // The message must name the place behind the link, because that is where the write fails and
    // the path of .muttrc alone would not explain it.
    EXPECT_NE(failed.Message.find("/proc/"), std::string::npos) << failed.Message;
    EXPECT_FALSE(SetupJournal::ForClient("mutt").Exists());
    EXPECT_FALSE(Status(h, mutt).SetUp);
    EXPECT_EQ(UndoIn(h, mutt).Outcome, MailImportOutcome::NotFound);
}

// Undo takes out the folders the set-up made, once they are empty.
TEST(ClientSetup, UndoRemovesTheFoldersItCreated) {
    CoreHarness h;
    const IsolatedEnvironment& env = h.env;
    const fs::path sources = env.ConfigHome() / "evolution/sources";
    // Only sources is made here. The signatures folder beside it can then come from nowhere but
    // the set-up, which makes it one that undo has to remove.
    fs::create_directories(sources);
    WriteFile(sources / "id.source", "[Data Source]\nDisplayName=Ann\n\n[Mail Identity]\nName=Ann\n");
    const MailClient& evolution = Client("evolution");
    ASSERT_EQ(SetUpIn(h, evolution, {"/s/", true}, false).Outcome, MailImportOutcome::Imported);
    // Without this the check after undo would also pass if the folder had never been made.
    ASSERT_TRUE(fs::is_directory(env.ConfigHome() / "evolution/signatures"));
    const SetupResult undone = UndoIn(h, evolution);
    EXPECT_FALSE(fs::exists(env.ConfigHome() / "evolution/signatures")) << undone.Message;
    EXPECT_EQ(ReadFile(sources / "id.source"),
              "[Data Source]\nDisplayName=Ann\n\n[Mail Identity]\nName=Ann\n");
}

// Files a client's configuration must not be: each ends the set-up at once
// with a message naming it, and leaves no record.
TEST(ClientSetup, OddConfigurationFilesAreRefusedAtOnce) {
    // One path per client, each the file whose content the set-up depends on. neomutt is listed
    // beside mutt because it has its own file.
    const std::pair<const char*, const char*> clients[] = {
        {"mutt", "home/.muttrc"},
        {"neomutt", "config/neomutt/neomuttrc"},
        {"claws-mail", "home/.claws-mail/accountrc"},
        {"aerc", "config/aerc/accounts.conf"},
        {"kmail", "config/emailidentities"},
        {"geary", "config/geary/account_01/geary.ini"},
        {"evolution", "config/evolution/sources/id.source"},
    };
    // `make` puts the odd thing at the given path, and `says` is a piece of the message expected
    // for it.
    struct Odd {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* says;
    };
    // The first two would never finish if simply read: opening a FIFO waits for a writer, and
    // /dev/zero has no end. The kind and size of the file must be checked before its content is
    // read, or the test hangs instead of failing.
    const Odd odds[] = {
        {"FIFO", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, "not a regular file"},
        {"device", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }, "not a regular file"},
        {"100 MB file",
         [](const fs::path& f) {
             // resize_file works only on an existing file, so an empty one is written first.
             // Growing it this way avoids writing 100 MB of data for each client.
             WriteFile(f, "");
             fs::resize_file(f, 100'000'000);
         },
         "larger than"},
        {"dangling link", [](const fs::path& f) { fs::create_symlink("gone/nowhere", f); },
         "which does not exist"},
    };
    for (const auto& [id, file] : clients) {
        for (const Odd& odd : odds) {
            SCOPED_TRACE(std::string(id) + ": " + odd.what);
            CoreHarness h;
            const IsolatedEnvironment& env = h.env;
            const fs::path path = env.Root() / file;
            fs::create_directories(path.parent_path());
            // An ASSERT inside a maker returns from that lambda only, so the checks below still
            // run if making the file failed.
            odd.make(path);
            const MailClient& client = Client(id);
            const SetupResult result = SetUpIn(h, client, {"/s/", true}, false);
            EXPECT_EQ(result.Outcome, MailImportOutcome::Failed);
            // For the two links `path` is the link itself, so the message must name the file the
            // client would open and not just its target.
            EXPECT_NE(result.Message.find(path.string()), std::string::npos) << result.Message;
            EXPECT_NE(result.Message.find(odd.says), std::string::npos) << result.Message;
            EXPECT_FALSE(SetupJournal::ForClient(id).Exists());
            // Status meets the same odd file, so a read that blocks would hang here too, even if
            // the set-up refuses correctly.
            EXPECT_FALSE(Status(h, client).SetUp);
        }
    }
}

// A hook that sets `signature` wins over the block for the messages it
// matches: the set-up and the clients list name it.
TEST(MuttSetup, SignatureHooksAreNamedWithFileAndLine) {
    CoreHarness h;
    const IsolatedEnvironment& env = h.env;
    const fs::path home = env.Root() / "home";
    // The muttrc itself has no hook. The warning can only come from following its source line,
    // with ~ resolved to the isolated home.
    WriteFile(home / ".muttrc", "set realname=\"T\"\nsource ~/.mutt/hooks\n");
    WriteFile(home / ".mutt/hooks",
              "# hooks\nsend-hook . 'set signature=~/.old-sig'\nfolder-hook . set sort=date\n");
    const MailClient& mutt = Client("mutt");
    const SetupResult done = SetUpIn(h, mutt, {"/s/", true}, false);
    ASSERT_EQ(done.Outcome, MailImportOutcome::Imported);
    EXPECT_NE(done.Message.find("Warning: " + (home / ".mutt/hooks").string() +
                                ", line 2: a send-hook sets signature"),
              std::string::npos)
        << done.Message;
    EXPECT_EQ(done.Message.find("line 3"), std::string::npos) << done.Message;
    const MailClientStatus status = Status(h, mutt);
    // ASSERT, because the next line indexes the first warning. Exactly one also rules out a
    // warning for the folder-hook.
    ASSERT_EQ(status.Warnings.size(), 1u);
    EXPECT_NE(status.Warnings[0].find("line 2"), std::string::npos);
}

// Tells the two kinds of refusal apart: NotFound when there is nothing to set up, Failed when the
// request itself cannot be carried out.
TEST(ClientSetup, RefusalsNameTheReason) {
    CoreHarness h;
    const IsolatedEnvironment& env = h.env;
    const MailClient& aerc = Client("aerc");
    const SetupResult missing = SetUpIn(h, aerc, {"/s/", true}, false);
    EXPECT_EQ(missing.Outcome, MailImportOutcome::NotFound);
    // With no file at all, the message gives the path where one was expected.
    EXPECT_NE(missing.Message.find((env.ConfigHome() / "aerc/accounts.conf").string()), std::string::npos);

    const fs::path conf = env.ConfigHome() / "aerc/accounts.conf";
    fs::create_directories(conf.parent_path());
    WriteFile(conf, "# no accounts yet\n");
    EXPECT_EQ(SetUpIn(h, aerc, {"/s/", true}, false).Outcome, MailImportOutcome::NotFound);
    // A relative folder is refused as Failed although the file has no accounts either, so the
    // folder problem takes precedence over NotFound.
    EXPECT_EQ(SetUpIn(h, aerc, {"sigs/", true}, false).Outcome, MailImportOutcome::Failed);
    // The path is written into a line of an ini file. With a line break in it, the rest would
    // stand on lines of its own and read as a new [Evil] section.
    EXPECT_EQ(SetUpIn(h, aerc, {"/s\n[Evil]\n", true}, false).Outcome, MailImportOutcome::Failed);
    EXPECT_EQ(ReadFile(conf), "# no accounts yet\n");
    EXPECT_EQ(UndoIn(h, aerc).Outcome, MailImportOutcome::NotFound);
}

// geary.ini holds no path: the set-up turns use_signature on and leaves signature empty, and the
// path goes into the link ~/.signature. That name may already belong to the user, so the set-up
// must know its own link from anything else.
TEST(ClientSetup, GearyLinksSignatureOnlyWhenFreeOrOurs) {
    CoreHarness h;
    const IsolatedEnvironment& env = h.env;
    const fs::path ini = env.ConfigHome() / "geary/account_01/geary.ini";
    fs::create_directories(ini.parent_path());
    WriteFile(ini, "[Account]\nnickname=Work\n");
    const fs::path link = env.Root() / "home/.signature";
    const MailClient& geary = Client("geary");

    // A regular file here is the user's own signature. The set-up must fail and leave geary.ini as
    // it was too, since half a set-up would switch on a signature that is not Nimbrel's.
    WriteFile(link, "-- \nAnn's own\n");
    EXPECT_EQ(SetUpIn(h, geary, {"/s/", true}, false).Outcome, MailImportOutcome::Failed);
    EXPECT_EQ(ReadFile(ini), "[Account]\nnickname=Work\n");

    fs::remove(link);
    ASSERT_EQ(SetUpIn(h, geary, {"/s/", true}, false).Outcome, MailImportOutcome::Imported);
    EXPECT_EQ(fs::read_symlink(link), "/s/SIG_nb_default.txt");
    // The link now points into /s/, which marks it as one from an earlier set-up, so it may be
    // turned to /t/ without a refusal.
    ASSERT_EQ(SetUpIn(h, geary, {"/t/", true}, false).Outcome, MailImportOutcome::Imported);
    EXPECT_EQ(fs::read_symlink(link), "/t/SIG_nb_default.txt");
    UndoIn(h, geary);
    // is_symlink looks at the link itself. Its target does not exist in this test, so fs::exists
    // would return false even if the link were still there.
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(ReadFile(ini), "[Account]\nnickname=Work\n");
}

// An Evolution set-up is made of three parts: a signature source file, a link to the signature's
// content, and SignatureUid in the identity that ties them together. Undo has to remove the first
// two again.
TEST(ClientSetup, EvolutionSignatureSourceFollowsTheDefaultSignature) {
    CoreHarness h;
    const IsolatedEnvironment& env = h.env;
    const fs::path sources = env.ConfigHome() / "evolution/sources";
    fs::create_directories(sources);
    // Has a [Mail Account] but no [Mail Identity], so it is not a place for a signature and must
    // come through unchanged.
    WriteFile(sources / "acct.source", "[Data Source]\nDisplayName=imap\n\n[Mail Account]\nIdentityUid=id\n");
    WriteFile(sources / "id.source", "[Data Source]\nDisplayName=Ann\n\n[Mail Identity]\nName=Ann\n");
    const MailClient& evolution = Client("evolution");
    ASSERT_EQ(SetUpIn(h, evolution, {"/s/", true}, false).Outcome, MailImportOutcome::Imported);
    // The expected text comes from the program's own function, so this shows only that the file
    // holds it unaltered. The next check pins one line of it literally.
    EXPECT_EQ(ReadFile(sources / "nimbrel-weather.source"), EvolutionSignatureSource(true));
    EXPECT_NE(ReadFile(sources / "nimbrel-weather.source").find("DisplayName=Nimbrel weather"),
              std::string::npos);
    // The link leads to the .htm signature, while the other clients here get the .txt one.
    EXPECT_EQ(fs::read_symlink(env.ConfigHome() / "evolution/signatures/nimbrel-weather"),
              "/s/SIG_nb_default.htm");
    EXPECT_EQ(ReadFile(sources / "acct.source"),
              "[Data Source]\nDisplayName=imap\n\n[Mail Account]\nIdentityUid=id\n");
    UndoIn(h, evolution);
    EXPECT_FALSE(fs::exists(sources / "nimbrel-weather.source"));
    EXPECT_FALSE(fs::is_symlink(env.ConfigHome() / "evolution/signatures/nimbrel-weather"));
}

// A Flatpak Evolution keeps its sources in its own folder. The host folder
// comes first while it holds an identity; the Flatpak one is reported where
// it is the one in use, and its set-up is refused with the reason, touching
// nothing and recording nothing.
TEST(ClientSetup, EvolutionLooksInTheFlatpakFolderAfterTheHostOne) {
    // Goes through three states in turn: no folder, an identity only in the Flatpak folder, and
    // identities in both. Each state builds on the files of the one before, so the order of the
    // blocks matters.
    CoreHarness h;
    const IsolatedEnvironment& env = h.env;
    const fs::path host = env.ConfigHome() / "evolution/sources";
    const fs::path flatpak = env.Root() / "home/.var/app/org.gnome.Evolution/config/evolution/sources";
    const std::string identity = "[Data Source]\nDisplayName=Ann\n\n[Mail Identity]\nName=Ann\n";
    const MailClient& evolution = Client("evolution");

    MailClientStatus status = Status(h, evolution);
    EXPECT_FALSE(status.Configured);
    // With nothing found, both places are listed, the host folder first, in the order they are
    // searched.
    EXPECT_EQ(status.Where, host.string() + ", " + flatpak.string());

    // GNOME's data server made the host folder; the identities are the Flatpak's.
    WriteFile(host / "system-proxy.source", "[Data Source]\nDisplayName=Proxy\n\n[Proxy]\nMethod=default\n");
    WriteFile(flatpak / "id.source", identity);
    status = Status(h, evolution);
    EXPECT_TRUE(status.Found);
    EXPECT_TRUE(status.Configured);
    // The host folder exists by now but holds only a proxy source. An existing folder is not
    // enough to be chosen; it needs an identity.
    EXPECT_EQ(status.Where, flatpak.string());
    ASSERT_EQ(status.Warnings.size(), 1u);
    EXPECT_NE(status.Warnings[0].find("Flatpak"), std::string::npos) << status.Warnings[0];
    const SetupResult refused = SetUpIn(h, evolution, {"/s/", true}, false);
    EXPECT_EQ(refused.Outcome, MailImportOutcome::Failed);
    EXPECT_NE(refused.Message.find(flatpak.string()), std::string::npos) << refused.Message;
    EXPECT_NE(refused.Message.find("Flatpak"), std::string::npos) << refused.Message;
    EXPECT_EQ(ReadFile(flatpak / "id.source"), identity);
    EXPECT_FALSE(fs::exists(flatpak / "nimbrel-weather.source"));
    // signatures would be a sibling of sources, so it is checked apart from the files inside
    // sources.
    EXPECT_FALSE(fs::exists(flatpak.parent_path() / "signatures"));
    EXPECT_FALSE(SetupJournal::ForClient("evolution").Exists());
    EXPECT_EQ(UndoIn(h, evolution).Outcome, MailImportOutcome::NotFound);

    // An identity in the host folder: that one is set up, the Flatpak's left alone.
    WriteFile(host / "id.source", identity);
    // The Flatpak identity is still there, yet the status now names only the host folder and the
    // warning is gone, because the choice is made afresh from the files on each call.
    status = Status(h, evolution);
    EXPECT_EQ(status.Where, host.string());
    EXPECT_TRUE(status.Warnings.empty());
    const SetupResult done = SetUpIn(h, evolution, {"/s/", true}, false);
    ASSERT_EQ(done.Outcome, MailImportOutcome::Imported) << done.Message;
    EXPECT_TRUE(fs::exists(host / "nimbrel-weather.source"));
    EXPECT_EQ(ReadFile(flatpak / "id.source"), identity);
    EXPECT_FALSE(fs::exists(flatpak / "nimbrel-weather.source"));
}

// Uses a made-up folder in place of /proc, so the result does not depend on what is running on the
// machine.
TEST(ClientSetup, SeesOnlyLiveProcessesOfTheUser) {
    CoreHarness h;
    const IsolatedEnvironment& env = h.env;
    const fs::path proc = env.Root() / "proc";
    fs::create_directories(proc / "4242");
    fs::create_directories(proc / "self");
    // Linux keeps only the first 15 characters of a process name in comm, so
    // evolution-source-registry shows up as evolution-sourc. The search must shorten the wanted
    // name in the same way.
    WriteFile(proc / "4242/comm", "evolution-sourc\n");
    WriteFile(proc / "self/comm", "aerc\n"); // not a process folder
    EXPECT_TRUE(UserProcessRunning({"evolution-source-registry"}, proc));
    EXPECT_FALSE(UserProcessRunning({"aerc"}, proc));
    // The name in comm starts with "evolution", but a prefix is not a match: whole names are
    // compared once shortened to 15 characters.
    EXPECT_FALSE(UserProcessRunning({"evolution"}, proc));
}

} // namespace
} // namespace nimbrel

namespace nimbrel {
namespace {

// An unfinished marker is the user's text: the block appended after it must
// not swallow the lines between the two on the next set-up.
TEST(MuttSetup, UnfinishedMarkerStaysTheUsersAcrossSetUps) {
    // Holds an opening marker with no closing one. After the first set-up the text has two opening
    // markers and one closing marker.
    const std::string before = "# >>> Nimbrel weather signature\nset editor=vim\n";
    const std::string once = SetMuttSignature(before, "/s/SIG_nb_default.txt", "mutt");
    EXPECT_TRUE(once.starts_with(before));
    // Replacing from the first opening marker to the only closing one would remove `set
    // editor=vim`. The block has to start at the last opening marker before its end for the text
    // to stay the same.
    EXPECT_EQ(SetMuttSignature(once, "/s/SIG_nb_default.txt", "mutt"), once);
}

} // namespace
} // namespace nimbrel

namespace nimbrel {
namespace {

// A set-up again over a CR LF muttrc keeps its line ends: nothing changes.
TEST(MuttSetup, SetUpAgainKeepsCrLfLineEnds) {
    const std::string once = SetMuttSignature("set editor=vim\r\n", "/s/SIG_nb_default.txt", "mutt");
    // The added block takes on the file's CR LF; bare LF lines would leave a file with mixed line
    // ends.
    EXPECT_NE(once.find("# <<< Nimbrel weather signature\r\n"), std::string::npos);
    EXPECT_EQ(SetMuttSignature(once, "/s/SIG_nb_default.txt", "mutt"), once);
}

} // namespace
} // namespace nimbrel

namespace nimbrel {
namespace {

// Two accounts under one name: each gets its own three entries, and a
// set-up again changes nothing.
TEST(ClawsSetup, SameNamedAccountsEachGetTheirOwnEntries) {
    // Neither the header nor its number tells these sections apart, only their order. A lookup by
    // header alone would find the first section twice and leave name=b without entries.
    const std::string once =
        SetClawsSignature("[Account: 2]\nname=a\n[Account: 2]\nname=b\n", "/s/SIG_nb_default.txt", true);
    EXPECT_EQ(once, "[Account: 2]\nname=a\nauto_signature=1\nsignature_path=/s/SIG_nb_default.txt\n"
                    "signature_type=0\n[Account: 2]\nname=b\nauto_signature=1\n"
                    "signature_path=/s/SIG_nb_default.txt\nsignature_type=0\n");
    EXPECT_EQ(SetClawsSignature(once, "/s/SIG_nb_default.txt", true), once);
}

// Blanks are escaped only at the ends, where KConfig would trim them.
TEST(KMailSetup, EscapesWhatKConfigWouldNotReadBack) {
    // A single blank is both the first and the last character and must be escaped once, not twice,
    // while two blanks give two escapes. Blanks inside a path stay as they are. $ is kept too,
    // since the kmail entry is written without the [$e] mark that would make KConfig expand it.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/ann/my sig", "/home/ann/my sig"},
        {" lead", "\\slead"},
        {"trail ", "trail\\s"},
        {" ", "\\s"},
        {"  ", "\\s\\s"},
        {"a\\b\tc\nd\re", "a\\\\b\\tc\\nd\\re"},
        {"$HOME", "$HOME"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(EscapeForKConfig(text), expected) << text;
}

} // namespace
} // namespace nimbrel

#include "mailclients/ConfigFormat.h"

namespace nimbrel {
namespace {

// Headers and keys may hold any byte, the characters the locators are built
// with included: each setting still reads back as itself, and an undo puts
// back exactly what was there.
TEST(ConfigFormat, HeadersAndKeysWithTheLocatorsOwnCharactersRoundTrip) {
    // Puts control characters into a header, a key and a uoid value. Both signature_path entries
    // hold the same old value, so only their locators can tell them apart.
    const std::string before = std::string("[Account: 1\x1f]\nsignature_path=/old\n"
                                           "[\x02uoid=7]\nx\x1e\x1fy=1\n"
                                           "[Identity]\nuoid=\x1f\x02\nsignature_path=/old\n");
    const std::string ours = "/s/SIG_nb_default.txt";
    for (const ConfigFormat* format : {&IniFormat(), &KMailIdentitiesFormat()}) {
        std::string after = before;
        // Swaps the four characters of /old after each = sign for the new path. The search resumes
        // at the same =, which no longer matches, so the loop moves on and ends.
        for (std::size_t at = 0; (at = after.find("=/old", at)) != std::string::npos;)
            after.replace(at + 1, 4, ours);
        std::vector<SettingEdit> edits;
        RecordEdits(*format, before, after, edits);
        // One edit for each changed value: two settings whose locators collided would show up here
        // as a lower count, or as a wrong revert below.
        EXPECT_EQ(edits.size(), 2u) << format->Name();
        for (const auto& edit : edits)
            EXPECT_FALSE(format->Describe(edit.Locator).empty());
        // WithoutOurs gets only the text and no recorded edits, so it must recognise the path by
        // its value.
        EXPECT_EQ(WithoutOurs(*format, after).find(ours), std::string::npos) << format->Name();
        // Nothing changed between recording and reverting, so every edit must apply: the text
        // equals `before`, and `Left`, the list of settings not reverted, is empty.
        const Reverted reverted = RevertEdits(*format, after, edits);
        EXPECT_EQ(reverted.Text, before) << format->Name();
        EXPECT_TRUE(reverted.Left.empty()) << format->Name();
    }
}

// The record keeps any text a setting can hold, absent values included.
TEST(ConfigFormat, EditsRecordRoundTrips) {
    // The first locator is split into two literals because a hex escape takes in every hex digit
    // that follows, so \x1f0 would be read as one number. The values cover tabs, backslashes, a
    // real line break beside a written \n, an empty string and a lone "-", none of which may be
    // confused with an absent value.
    const std::vector<SettingEdit> edits{
        {"Account: 1\x1f"
         "0\x1fsignature_path",
         std::nullopt, "signature_path=/a\tb\\c\\n"},
        {"block", "# >>> x\r\nset signature=\"/s\"\n# <<< x", std::nullopt},
        {"", std::string(), std::string("-")},
    };
    const auto [name, read] = ParseEditsText(EditsText("ini", edits));
    EXPECT_EQ(name, "ini");
    // ASSERT keeps the loop below from indexing past the end if an edit was lost.
    ASSERT_EQ(read.size(), edits.size());
    for (std::size_t i = 0; i < edits.size(); ++i) {
        EXPECT_EQ(read[i].Locator, edits[i].Locator);
        // Compares optionals, so an absent value read back as an empty string fails. Undo depends
        // on that difference: absent means remove the key, empty means keep it without a value.
        EXPECT_EQ(read[i].Before, edits[i].Before);
        EXPECT_EQ(read[i].Set, edits[i].Set);
    }
}

} // namespace
} // namespace nimbrel
