// The set-up record across crashes and concurrent runs, and mutt and NeoMutt
// sharing one file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "mailclients/ConfigFormat.h"
#include "mailclients/MailClients.h"
#include "mailclients/MuttSetup.h"
#include "mailclients/SetupJournal.h"
#include "mailclients/SetupLock.h"
#include "tests/TestSupport.h"

namespace nimbrel {
namespace {
namespace fs = std::filesystem;
using test::CoreHarness;
using test::IsolatedEnvironment;
using test::ReadFile;
using test::WriteFile;

SetupResult SetUpIn(CoreHarness& h, std::string_view id) {
    SetupPorts ports{h.ctx, std::nullopt};
    return SetUpClient(*FindMailClient(id), ports, {"/s/", false}, false);
}

SetupResult UndoIn(CoreHarness& h, std::string_view id) {
    SetupPorts ports{h.ctx, std::nullopt};
    return UndoClient(*FindMailClient(id), ports);
}

bool SetUpNow(CoreHarness& h, std::string_view id) {
    const MailClient& client = *FindMailClient(id);
    return client.Status(client, h.system).SetUp;
}

// Without a final line break: the set-up adds one, so only the kept copy
// gives these bytes back.
constexpr const char* kMuttrc = "set realname=\"Ann\"\nset signature=\"~/.own-sig\"";

// A process that dies in the middle of a set-up, as a kill leaves it: the
// keeper the journal writes through ends the process before, or right
// after, the file is replaced.
class DyingKeeper : public FileKeeper {
  public:
    explicit DyingKeeper(bool writeFirst) : m_writeFirst(writeFirst) {}
    bool Keeps(const fs::path&) const override { return true; }
    std::optional<std::string> Read(const fs::path& file) const override {
        return ReadClientFileIfPresent(file);
    }
    std::string Write(const fs::path& file, std::string_view bytes) override {
        if (m_writeFirst)
            WriteFile(file, std::string(bytes));
        ::_exit(0);
    }
    void Remove(const fs::path&) override {}

  private:
    bool m_writeFirst;
};

void SetUpAndDie(SetupJournal& journal, const fs::path& file, bool writeFirst) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DyingKeeper keeper(writeFirst);
        try {
            journal.ReplaceFile(file, SetMuttSignature(ReadFile(file), "/s/SIG_nb_default.txt", "mutt"),
                                &keeper, &MuttrcFormat());
        } catch (...) {
        }
        ::_exit(3); // the keeper ends the process before this
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

struct CutShortCase {
    const char* what;
    bool written;                // the file was replaced before the end
    const char* clientAddsLater; // a line the client adds afterwards, or null
    bool setUpAgain;             // a whole set-up runs before the undo
    bool holdsOurs;              // what the status says meanwhile
    const char* afterUndo;       // null: the original, byte for byte
};

const CutShortCase kCutShort[] = {
    {"before the file was written", false, nullptr, false, false, nullptr},
    {"right after the file was written", true, nullptr, false, true, nullptr},
    {"before the write, then a set-up", false, nullptr, true, true, nullptr},
    {"after the write, then a set-up", true, nullptr, true, true, nullptr},
    {"after the write, then the client added a line", true, "set editor=vim\n", false, true,
     "set realname=\"Ann\"\nset signature=\"~/.own-sig\"\nset editor=vim\n"},
};

TEST(SetupRecord, ASetUpCutShortIsUndoneToTheOriginal) {
    for (const CutShortCase& c : kCutShort) {
        SCOPED_TRACE(c.what);
        IsolatedEnvironment env;
        const fs::path file = env.Root() / "home/.muttrc";
        WriteFile(file, kMuttrc);
        SetupJournal journal(env.Root() / "record");
        SetUpAndDie(journal, file, c.written);
        if (c.clientAddsLater)
            WriteFile(file, ReadFile(file) + c.clientAddsLater);
        if (c.setUpAgain)
            journal.ReplaceFile(file, SetMuttSignature(ReadFile(file), "/t/SIG_nb_default.txt", "mutt"),
                                nullptr, &MuttrcFormat());
        EXPECT_EQ(journal.HoldsOurSettings(), c.holdsOurs);
        journal.Undo();
        EXPECT_EQ(ReadFile(file), c.afterUndo ? c.afterUndo : kMuttrc);
        EXPECT_FALSE(journal.Exists());
        EXPECT_FALSE(fs::exists(journal.Folder()));
    }
}

// What a set-up cut short by an earlier version left, without a record:
// found by the next set-up, it is Nimbrel's, and undo takes it out.
TEST(SetupRecord, OurOwnSettingsWithoutARecordAreNeverTheOriginal) {
    struct Case {
        const ConfigFormat& format;
        const char* users; // the user's own lines
        const char* ours;  // what the lost set-up added
        const char* setUp; // what the next set-up writes over the file
    };
    const Case cases[] = {
        {MuttrcFormat(), "set realname=\"Ann\"\n",
         "# >>> Nimbrel weather signature: nimbrel-cli import mutt --undo takes it out\n"
         "set signature=\"/s/SIG_nb_default.txt\"\n# <<< Nimbrel weather signature\n",
         "# >>> Nimbrel weather signature: nimbrel-cli import mutt --undo takes it out\n"
         "set signature=\"/t/SIG_nb_default.txt\"\n# <<< Nimbrel weather signature\n"},
        {PrefsFormat(), "user_pref(\"mail.identity.id1.fullName\", \"Ann\");\n",
         "user_pref(\"mail.identity.id1.sig_file\", \"/s/SIG_nb_default.htm\");\n",
         "user_pref(\"mail.identity.id1.sig_file\", \"/t/SIG_nb_default.txt\");\n"},
        {IniFormat(), "[Account: 1]\nname=Ann\n", "signature_path=/s/SIG_nb_default.txt\n",
         "signature_path=/t/SIG_nb_default.txt\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format.Name());
        IsolatedEnvironment env;
        const fs::path file = env.Root() / "config-file";
        WriteFile(file, std::string(c.users) + c.ours);
        SetupJournal journal(env.Root() / "record");
        journal.ReplaceFile(file, std::string(c.users) + c.setUp, nullptr, &c.format);
        const std::vector<std::string> report = journal.Undo();
        EXPECT_EQ(ReadFile(file), c.users) << (report.empty() ? "" : report.front());
    }
}

TEST(SetupRecord, ABusyLockWaitsThenRefusesWithAMessage) {
    IsolatedEnvironment env;
    const SetupLock held = SetupLock::ForRecord("mutt", "mutt");
    const auto start = std::chrono::steady_clock::now();
    try {
        SetupLock again = SetupLock::ForRecord("mutt", "mutt", std::chrono::milliseconds(200));
        FAIL() << "a second lock of the same record was taken";
    } catch (const SetupBusyError& e) {
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
        EXPECT_STREQ(e.what(), "Another set-up or undo of mutt is running; nothing was changed. Try again "
                               "when it has finished.");
    }
    // Another record and another file are not held up.
    EXPECT_NO_THROW(SetupLock::ForRecord("neomutt", "NeoMutt", std::chrono::milliseconds(0)));
    const SetupLock file = SetupLock::ForFile(env.Root() / "home/.muttrc", "mutt");
    EXPECT_THROW(SetupLock::ForFile(env.Root() / "home/./.muttrc", "NeoMutt", std::chrono::milliseconds(0)),
                 SetupBusyError);
}

// A set-up waits for one running in another process, then runs.
TEST(SetupRecord, ASetUpWaitsForAnotherProcessHoldingTheLock) {
    CoreHarness h;
    const fs::path muttrc = h.env.Root() / "home/.muttrc";
    WriteFile(muttrc, kMuttrc);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const SetupLock held = SetupLock::ForRecord("mutt", "mutt");
        (void)!::write(ready[1], "x", 1);
        ::usleep(300'000);
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    const SetupResult done = SetUpIn(h, "mutt");
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(done.Outcome, MailImportOutcome::Imported) << done.Message;
    EXPECT_TRUE(SetUpNow(h, "mutt"));
}

// mutt and NeoMutt both reading ~/.muttrc: one block, one record; each says
// set up while the block is there, and the second undo finds nothing left.
TEST(SetupRecord, MuttAndNeoMuttSharingAFileSetUpAndUndoAsOne) {
    const std::vector<std::vector<const char*>> orders{
        {"mutt", "neomutt", "neomutt", "mutt"},
        {"mutt", "neomutt", "mutt", "neomutt"},
        {"neomutt", "mutt", "neomutt", "mutt"},
        {"mutt", "", "neomutt", "mutt"},
    };
    for (const auto& order : orders) {
        SCOPED_TRACE(std::string(order[0]) + " " + order[1] + ", undo " + order[2] + " " + order[3]);
        CoreHarness h;
        const fs::path muttrc = h.env.Root() / "home/.muttrc";
        WriteFile(muttrc, kMuttrc);
        for (const char* id : {order[0], order[1]}) {
            if (*id) {
                ASSERT_EQ(SetUpIn(h, id).Outcome, MailImportOutcome::Imported);
            }
        }
        EXPECT_TRUE(SetUpNow(h, "mutt"));
        EXPECT_TRUE(SetUpNow(h, "neomutt"));

        const SetupResult first = UndoIn(h, order[2]);
        EXPECT_EQ(first.Outcome, MailImportOutcome::Imported) << first.Message;
        EXPECT_EQ(ReadFile(muttrc), kMuttrc);
        EXPECT_FALSE(SetUpNow(h, "mutt"));
        EXPECT_FALSE(SetUpNow(h, "neomutt"));
        const SetupResult second = UndoIn(h, order[3]);
        EXPECT_EQ(second.Outcome, MailImportOutcome::NotFound) << second.Message;
        EXPECT_EQ(second.Message.find("was changed after"), std::string::npos) << second.Message;
        EXPECT_EQ(second.Message.rfind("Nothing to undo", 0), 0u) << second.Message;
    }
}

} // namespace
} // namespace nimbrel
