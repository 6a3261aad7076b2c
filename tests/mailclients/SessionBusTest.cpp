/*
 * Tests the layers that lead to Evolution's sources over the session bus: running a child process,
 * reading and writing GVariant text, picking sources out of a gdbus reply, and journalled changes
 * that can be undone. Each layer is tested alone on literal text or an in-memory keeper, so no bus
 * needs to be running. Only the process tests start real programs.
 */
#include <gtest/gtest.h>

#include <map>

#include "mailclients/EvolutionRegistry.h"
#include "mailclients/SetupJournal.h"
#include "platform/ChildProcess.h"
#include "platform/SessionBus.h"
#include "tests/TestSupport.h"

namespace nimbrel {
namespace {
namespace fs = std::filesystem;
using test::IsolatedEnvironment;

TEST(ChildProcess, PassesArgumentsAsTheyAreAndReportsOutputAndExitCode) {
    // Spaces, quotes, a command substitution, a newline and a glob would all be altered or run by
    // a shell. Getting the same bytes back shows that each argument reaches the program as one
    // untouched word.
    const std::string word = "a b;$(touch x)'\"\\\n*";
    const ChildOutput printed = RunChild({"printf", "%s", word});
    EXPECT_EQ(printed.ExitCode, 0);
    EXPECT_EQ(printed.Out, word);

    const ChildOutput failed = RunChild({"ls", "/no/such/folder/here"});
    EXPECT_NE(failed.ExitCode, 0);
    EXPECT_TRUE(failed.Out.empty());
    EXPECT_FALSE(failed.Err.empty());

    // A program that can't be found is reported as exit code 127, the shell convention, and not as
    // an exception.
    EXPECT_EQ(RunChild({"no-such-program-nimbrel"}).ExitCode, 127);
}

TEST(ChildProcess, ReadsLargeOutputOnBothStreams) {
    // More than a pipe holds on each stream at once.
    const ChildOutput r = RunChild({"sh", "-c", "head -c 300000 /dev/zero; head -c 300000 /dev/zero >&2"});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Out.size(), 300000u);
    EXPECT_EQ(r.Err.size(), 300000u);
}

// What GVariantString writes, the tokenizer reads back unchanged.
TEST(GVariantText, StringsRoundTrip) {
    for (const std::string text : {"", "plain", "it's \"quoted\"", "back\\slash", "line\nbreak\ttab\r\x01",
                                   "Grad \xC2\xB0 \xE2\x80\xA2 \xF0\x9F\x8C\xA7"}) {
        // The trailing comma makes a one-element tuple, which gives four tokens: bracket, string,
        // comma, bracket. The string is therefore at index 1.
        const auto tokens = TokenizeGVariant("(" + GVariantString(text) + ",)");
        ASSERT_EQ(tokens.size(), 4u) << text;
        EXPECT_EQ(tokens[1].Type, GVariantToken::Kind::String);
        EXPECT_EQ(tokens[1].Text, text);
    }
}

TEST(GVariantText, ReadsGdbusEscapesAndRejectsUnfinishedStrings) {
    // Both quote styles occur, since GVariant text uses double quotes around a string that holds
    // an apostrophe. Commas and brackets count as tokens, so the strings are at 1 and 3 and the
    // type word at 5. The short escape takes four hex digits, the long one eight, and both come
    // out as UTF-8.
    const auto tokens = TokenizeGVariant(R"(("it's", 'a\u00b0\U0001f327\\\'', uint32 7))");
    ASSERT_EQ(tokens.size(), 8u);
    EXPECT_EQ(tokens[1].Text, "it's");
    EXPECT_EQ(tokens[3].Text, "a\xC2\xB0\xF0\x9F\x8C\xA7\\'");
    EXPECT_EQ(tokens[5].Type, GVariantToken::Kind::Word);
    EXPECT_EQ(tokens[5].Text, "uint32");
    // In turn: no closing quote, too few hex digits, digits that aren't hex, and a backslash with
    // nothing after it.
    for (const char* bad : {"('open", R"(('\u12'))", R"(('\uzzzz'))", "('end\\"})
        EXPECT_THROW(TokenizeGVariant(bad), BusError) << bad;
}

// As gdbus prints GetManagedObjects: only the first path names its type.
constexpr const char* kManaged =
    "({objectpath '/org/gnome/evolution/dataserver/SourceManager/Source': "
    "{'org.gnome.evolution.dataserver.Source': {'UID': <'ann'>, 'Data': <'[Data "
    "Source]\\nDisplayName=Ann\\n\\n"
    "[Mail Identity]\\nName=Ann\\n'>, 'ConnectionStatus': <''>}, "
    "'org.gnome.evolution.dataserver.Source.Writable': {}}, "
    "'/org/gnome/evolution/dataserver/SourceManager/Source_1': {'org.gnome.evolution.dataserver.Source': "
    "{'UID': <'sig'>, 'Data': <\"[Data Source]\\nDisplayName=Ann's: <'UID'>\\n\">, 'ConnectionStatus': "
    "<''>}}},)\n";

TEST(EvolutionRegistry, ReadsEverySourceOfTheManagedObjects) {
    const auto sources = ParseManagedSources(kManaged);
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0].ObjectPath, "/org/gnome/evolution/dataserver/SourceManager/Source");
    EXPECT_EQ(sources[0].Uid, "ann");
    EXPECT_EQ(sources[0].Data, "[Data Source]\nDisplayName=Ann\n\n[Mail Identity]\nName=Ann\n");
    EXPECT_EQ(sources[1].ObjectPath, "/org/gnome/evolution/dataserver/SourceManager/Source_1");
    EXPECT_EQ(sources[1].Uid, "sig");
    // The markers inside this value look like a property but are plain text. A parser that
    // searched for them instead of following the tokens could take the wrong UID.
    EXPECT_EQ(sources[1].Data, "[Data Source]\nDisplayName=Ann's: <'UID'>\n");
    // An empty reply carries a type annotation before the braces, which must be skipped and give
    // no sources.
    EXPECT_TRUE(ParseManagedSources("(@a{oa{sa{sv}}} {},)").empty());
}

// Keeps files in memory and writes them in its own form, as a registry may.
class MemoryKeeper : public FileKeeper {
  public:
    std::map<fs::path, std::string> Files;
    bool Keeps(const fs::path& file) const override { return file.extension() == ".source"; }
    std::optional<std::string> Read(const fs::path& file) const override {
        const auto it = Files.find(file);
        return it == Files.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    std::string Write(const fs::path& file, std::string_view bytes) override {
        // Returns the stored form, which has one more newline than the bytes passed in. The caller
        // needs it to recognise its own write later: "changed" is kept as "changed\n".
        return Files[file] = std::string(bytes) + "\n";
    }
    void Remove(const fs::path& file) override { Files.erase(file); }
};

TEST(SetupJournal, ChangesKeptFilesThroughTheKeeperAndUndoesThem) {
    IsolatedEnvironment env;
    SetupJournal journal(env.Root() / "journal");
    MemoryKeeper keeper;
    keeper.Files["/k/id.source"] = "old\n";
    keeper.Files["/k/other.source"] = "other\n";
    // The three files cover the cases of an undo: one that didn't exist before, one replaced and
    // left alone, and one replaced and then edited by somebody else.
    journal.ReplaceFile("/k/new.source", "created", &keeper);
    journal.ReplaceFile("/k/id.source", "changed", &keeper);
    journal.ReplaceFile("/k/other.source", "mine", &keeper);
    EXPECT_FALSE(fs::exists("/k")); // nothing on disk
    // Written straight into the map, behind the journal's back, so the content no longer matches
    // what the journal wrote.
    keeper.Files["/k/other.source"] = "someone else's\n";

    journal.Undo(&keeper);
    // A file that was absent before the change is removed again, not restored as an empty one.
    EXPECT_FALSE(keeper.Read("/k/new.source"));
    EXPECT_EQ(keeper.Files["/k/id.source"], "old\n\n"); // written back through the keeper
    // The later edit wins: undoing must not overwrite content that the journal didn't write.
    EXPECT_EQ(keeper.Files["/k/other.source"], "someone else's\n");
    EXPECT_FALSE(journal.Exists()); // what was left is named in the answer, and the record goes
}

} // namespace
} // namespace nimbrel
