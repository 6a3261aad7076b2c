// The muttrc scan over lines of any length: none may crash the set-up, the
// clients list or the settings that show it.
#include <gtest/gtest.h>

#include <filesystem>

#include "mailclients/MailClients.h"
#include "mailclients/MuttSetup.h"
#include "tests/TestSupport.h"

namespace nimbrel {
namespace {
namespace fs = std::filesystem;
using test::CoreHarness;
using test::IsolatedEnvironment;
using test::ReadFile;
using test::WriteFile;

struct LongLineCase {
    const char* what;
    std::string line;
    // Also the number of warnings expected in the client's status after set-up.
    std::size_t warnings; // hooks named for the muttrc below
};

// Two cases mark the edges of the match. A folder-hook followed by blanks and a bare "signature"
// counts even without "set", while "signature" run together with other letters, as in
// "xxsignatures", does not.
std::vector<LongLineCase> LongLines() {
    return {
        {"a send-hook of 26,000 characters",
         "send-hook '~t " + std::string(26'000, 'a') + "' 'set signature=~/x'", 1},
        {"a send-hook of 1 MB", "send-hook \"" + std::string(1'000'000, '.') + "\" set signature=~/x", 1},
        {"a line of 100,000 blanks", std::string(100'000, ' '), 0},
        {"1 MB of blanks after a hook", "folder-hook" + std::string(1'000'000, ' ') + "signature", 1},
        {"a source of 100,000 characters", "source ~/" + std::string(100'000, 'x'), 0},
        {"a hook that does not set signature", "send-hook . " + std::string(1'000'000, 'x') + "signatures",
         0},
    };
}

TEST(MuttHookScan, LongLinesAreScannedWithoutCrashing) {
    for (const LongLineCase& c : LongLines()) {
        SCOPED_TRACE(c.what);
        // A new harness for each case keeps one case's files and stored set-up out of the next.
        CoreHarness h;
        const fs::path muttrc = h.env.Root() / "home/.muttrc";
        WriteFile(muttrc, "set realname=\"Ann\"\n" + c.line + "\n");
        const std::vector<std::string> hooks = SignatureHooks(muttrc);
        // Must stop the test on a mismatch, since hooks[0] is read next.
        ASSERT_EQ(hooks.size(), c.warnings);
        if (c.warnings) {
            // rfind with position 0 can match only at the start, so this is a prefix test.
            // Printing 200 characters keeps a failure readable when the line is 1 MB long.
            EXPECT_EQ(hooks[0].rfind(muttrc.string() + ", line 2: a ", 0), 0u) << hooks[0].substr(0, 200);
        }

        const MailClient& mutt = *FindMailClient("mutt");
        SetupPorts ports{h.ctx, std::nullopt};
        // A hook that sets the signature does not block the set-up: the outcome is still Imported,
        // with "Warning: " in the message.
        const SetupResult done = SetUpClient(mutt, ports, {"/s/", false}, false);
        ASSERT_EQ(done.Outcome, MailImportOutcome::Imported) << done.Message.substr(0, 200);
        EXPECT_EQ(done.Message.find("Warning: ") != std::string::npos, c.warnings > 0);
        EXPECT_EQ(mutt.Status(mutt, h.system).Warnings.size(), c.warnings);
        ASSERT_EQ(UndoClient(mutt, ports).Outcome, MailImportOutcome::Imported);
        // Undo must give back the whole file exactly, long line included.
        EXPECT_EQ(ReadFile(muttrc), "set realname=\"Ann\"\n" + c.line + "\n");
    }
}

// The words the scan tells apart, in short lines.
TEST(MuttHookScan, NamesOnlyHooksThatSetSignature) {
    IsolatedEnvironment env;
    const fs::path muttrc = env.Root() / "home/.muttrc";
    WriteFile(muttrc, "send-hook . 'set signature=~/a'\n"   // 1: yes
                      "  send2-hook\t. set signature=~/b\n" // 2: yes
                      "message-hook . 'set my_signature=1'\n"
                      "set signature=~/c\n"
                      "send-hook\n"
                      "-hook . set signature=~/d\n"
                      "Send-hook . set signature=~/e\n"
                      "account-hook . \"unset signature\"\n" // 8: yes
                      "index-format-hook x signature\n");
    const std::vector<std::string> hooks = SignatureHooks(muttrc);
    ASSERT_EQ(hooks.size(), 3u);
    EXPECT_NE(hooks[0].find(", line 1: a send-hook "), std::string::npos);
    EXPECT_NE(hooks[1].find(", line 2: a send2-hook "), std::string::npos);
    EXPECT_NE(hooks[2].find(", line 8: a account-hook "), std::string::npos);
}

} // namespace
} // namespace nimbrel
