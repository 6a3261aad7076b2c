/*
 * Exercises a store of keys and typed values kept in an SQLite file, where keys are paths divided
 * by backslashes and names compare without letter case. The fixture gives its tests a fresh
 * database in a folder that does not exist beforehand. Further stores, plain sqlite3 handles and
 * forked processes then open the same file, to check what lasts, what is refused, and how readers
 * and writers in several processes get along.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/SqliteStore.h"
#include "tests/TestSupport.h"

namespace nimbrel {
namespace {

constexpr const char* kKey = "Software\\Velmaro\\Nimbrel";

class StoreTest : public ::testing::Test {
  protected:
    // The order of these members matters: file is built from dir and store from file. Destruction
    // runs the other way, so the database is closed before dir goes.
    test::TempDir dir;
    std::filesystem::path file = dir / "cfg" / "registry.sqlite3";
    SqliteStore store{file};
};

TEST_F(StoreTest, KeysAreCreatedWithParentsAndCompareWithoutCase) {
    EXPECT_FALSE(store.KeyExists(kKey));
    // Only the deepest key is named, so its parents have to be created on the way.
    store.CreateKey("Software\\Velmaro\\Nimbrel\\Sigs");
    EXPECT_TRUE(store.KeyExists("software\\VELMARO"));
    EXPECT_TRUE(store.KeyExists("SOFTWARE\\velmaro\\nimbrel\\sigs"));
    store.CreateKey("software\\velmaro\\nimbrel"); // existing: no error, no duplicate
    EXPECT_EQ(store.SubKeyNames("Software\\Velmaro"), std::vector<std::string>{"Nimbrel"});
    EXPECT_FALSE(store.KeyExists("Software\\Other"));
}

TEST_F(StoreTest, ValuesRoundTripWithTheirKinds) {
    store.WriteDWord(kKey, "UpdateInterval", -7);
    store.WriteFlag(kKey, "Html", true);
    // The length is given because a plain C string would end at the zero byte. The store must keep
    // all three bytes.
    store.WriteString(kKey, "CityState", std::string("a\0b", 3));
    const std::vector<std::byte> block{std::byte{0}, std::byte{255}, std::byte{7}};
    store.WriteBinary(kKey, "Font", block);

    EXPECT_EQ(store.ReadDWord(kKey, "updateinterval"), -7);
    EXPECT_TRUE(store.ReadFlag(kKey, "HTML"));
    EXPECT_EQ(store.ReadString(kKey, "CityState"), std::string("a\0b", 3));
    // The buffer is larger than the block, so the return value is what tells how many bytes are
    // valid.
    std::array<std::byte, 8> buffer{};
    EXPECT_EQ(store.ReadBinary(kKey, "Font", buffer), 3u);
    EXPECT_EQ(buffer[1], std::byte{255});
    EXPECT_EQ(store.KindOf(kKey, "Font"), ValueKind::Binary);

    // An empty string is a value of its own and reads back, whereas reading a missing number
    // throws.
    store.WriteString(kKey, "Empty", "");
    EXPECT_EQ(store.ReadString(kKey, "Empty"), "");
}

TEST_F(StoreTest, ReadFailuresRaiseAndExistsNeverFails) {
    // Kinds are not converted on reading: the text "15" is no number, and the number 1 is no text.
    store.WriteString(kKey, "UpdateInterval", "15");
    store.WriteDWord(kKey, "CityState", 1);
    // 100 bytes do not fit the buffer of 64, which has to raise an error and not cut the block
    // short.
    store.WriteBinary(kKey, "Font", std::vector<std::byte>(100));
    std::array<std::byte, 64> buffer{};

    EXPECT_THROW(store.ReadDWord(kKey, "UpdateInterval"), ValueReadError);
    EXPECT_THROW(store.ReadString(kKey, "CityState"), ValueReadError);
    EXPECT_THROW(store.ReadBinary(kKey, "Font", buffer), ValueReadError);
    EXPECT_THROW(store.ReadBinary(kKey, "CityState", buffer), ValueReadError);
    EXPECT_THROW(store.ReadDWord(kKey, "Missing"), ValueReadError);
    // A missing block is no error but reads as 0 bytes, unlike a missing number.
    EXPECT_EQ(store.ReadBinary(kKey, "MissingBlock", buffer), 0u);

    EXPECT_FALSE(store.ValueExists("No\\Such\\Key", "x"));
    EXPECT_FALSE(store.ValueExists(kKey, "Missing"));
    EXPECT_TRUE(store.ValueExists(kKey, "citySTATE"));
}

TEST_F(StoreTest, NamesListInCreationOrderAndReplaceKeepsPlace) {
    for (const char* name : {"Zeta", "alpha", "Mid"})
        store.WriteString(kKey, name, "v");
    store.WriteDWord(kKey, "ALPHA", 3); // replaces, other kind, same place
    // The value keeps its first spelling as well as its place, though it was replaced under the
    // name ALPHA.
    EXPECT_EQ(store.ValueNames(kKey), (std::vector<std::string>{"Zeta", "alpha", "Mid"}));
    EXPECT_EQ(store.ReadDWord(kKey, "alpha"), 3);

    store.DeleteValue(kKey, "zeta");
    store.DeleteValue(kKey, "zeta"); // missing: no error
    store.DeleteValue("No\\Such\\Key", "x");
    // Deleting gives up the place, so the same name written again is listed last.
    store.WriteString(kKey, "Zeta", "again");
    EXPECT_EQ(store.ValueNames(kKey), (std::vector<std::string>{"alpha", "Mid", "Zeta"}));
    EXPECT_TRUE(store.ValueNames("No\\Such\\Key").empty());
}

TEST_F(StoreTest, AddStringsAddsOnlyMissingNamesAndOnlyIntoAnEmptyKeyWhenAsked) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    const std::string key = std::string(kKey) + "\\Sigs";
    // With true as the last argument, strings are added only while the key holds no values. A key
    // that does not exist yet counts as empty, and the result is the number added.
    EXPECT_EQ(store.AddStrings(key, Pairs{{"a.htm", "Built in A"}, {"b.htm", "Built in B"}}, true), 2u);
    EXPECT_EQ(store.AddStrings(key, Pairs{{"c.htm", "Built in C"}}, true), 0u)
        << "the key is no longer empty";
    EXPECT_FALSE(store.ValueExists(key, "c.htm"));

    store.WriteString(key, "saved.htm", "Saved meanwhile");
    // SAVED.HTM matches saved.htm without letter case and is passed over with its text kept, so
    // only c.htm is counted.
    EXPECT_EQ(store.AddStrings(key, Pairs{{"SAVED.HTM", "SAVED.HTM"}, {"c.htm", "c.htm"}}, false), 1u);
    EXPECT_EQ(store.ReadString(key, "saved.htm"), "Saved meanwhile");
    EXPECT_EQ(store.ReadString(key, "a.htm"), "Built in A");
    EXPECT_EQ(store.ValueNames(key), (std::vector<std::string>{"a.htm", "b.htm", "saved.htm", "c.htm"}));
    EXPECT_EQ(store.AddStrings(key, Pairs{}, false), 0u);
}

TEST_F(StoreTest, DataSurvivesReopeningAndFileIsPrivate) {
    store.WriteString(kKey, "ProxyPassword", "x");
    // The first store is still open here, so its write must be visible to a second connection
    // without being closed first.
    SqliteStore again(file);
    EXPECT_EQ(again.ReadString(kKey, "ProxyPassword"), "x");
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::group_all,
              std::filesystem::perms::none);
}

// The last process to close leaves an empty log: the next one then has no
// frames to take up again and, when it only reads, nothing to write back.
TEST(StoreLog, IsEmptyOnceTheLastConnectionCloses) {
    test::TempDir dir;
    const auto file = dir / "registry.sqlite3";
    const auto log = dir / "registry.sqlite3-wal";
    {
        SqliteStore store(file);
        store.WriteString(kKey, "CityState", "Keene, NH");
        EXPECT_GT(std::filesystem::file_size(log), 0u);
    }
    // file_size throws for a missing file, so the log has to remain in place with a length of 0.
    EXPECT_EQ(std::filesystem::file_size(log), 0u);
    const auto written = std::filesystem::last_write_time(file);
    {
        SqliteStore reader(file);
        EXPECT_EQ(reader.ReadString(kKey, "CityState"), "Keene, NH");
    }
    EXPECT_EQ(std::filesystem::file_size(log), 0u);
    EXPECT_EQ(std::filesystem::last_write_time(file), written);
}

TEST_F(StoreTest, NewerSchemaIsRefusedInsteadOfDamaged) {
    // The block closes the store before the plain handle below changes the schema number in its
    // file.
    const auto newer = dir / "newer.sqlite3";
    { SqliteStore created(newer); }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(newer.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    // The braces are needed: with parentheses the statement would declare a variable called newer
    // and open nothing.
    EXPECT_THROW(SqliteStore{newer}, StoreError);
}

// Another process in the middle of a write (the tray saving its settings)
// must not hold up a start that only reads: it sees the last committed
// values at once.
TEST_F(StoreTest, ReadsDoNotWaitForAWriter) {
    store.WriteString(kKey, "CityState", "Keene, NH");
    store.WriteDWord(kKey, "UpdateInterval", 15);
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &writer), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, and the transaction stays open while the
    // reader below works. The reader must see "Keene, NH", not the uncommitted text.
    ASSERT_EQ(sqlite3_exec(writer,
                           "BEGIN IMMEDIATE; UPDATE vals SET data = 'Elsewhere' WHERE name = 'CityState'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);

    // Opening the store must not need the write lock either, since the other connection holds it.
    SqliteStore reader(file);
    reader.CreateKey(kKey); // already there: no write
    const std::vector<NamedValue> values = reader.ReadValues(kKey);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].Name, "CityState");
    EXPECT_EQ(values[0].Bytes, "Keene, NH");
    EXPECT_EQ(values[1].Kind, ValueKind::DWord);
    EXPECT_EQ(values[1].Number, 15);
    EXPECT_TRUE(reader.ReadValues("No\\Such\\Key").empty());

    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
}

// Two processes writing at once, as the tray application and nimbrel-cli do:
// every write of both must be kept.
TEST_F(StoreTest, ConcurrentWritersFromTwoProcessesLoseNothing) {
    constexpr int kWrites = 150;
    auto writer = [&](const char* prefix) {
        // Each child opens its own store, because an SQLite connection must not be carried across
        // a fork.
        SqliteStore own(file);
        for (int i = 0; i < kWrites; ++i)
            own.WriteDWord(kKey, prefix + std::to_string(i), i);
    };
    std::vector<pid_t> children;
    for (const char* prefix : {"a", "b"}) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            try {
                writer(prefix);
                // _exit runs no destructors, so the child neither closes the store it inherited
                // from the parent nor goes on with the remaining tests.
                _exit(0);
            } catch (...) {
                _exit(1);
            }
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // The names a0 to a149 and b0 to b149 are all different, so a lost write would leave fewer
    // than 300.
    EXPECT_EQ(store.ValueNames(kKey).size(), 2u * kWrites);
    EXPECT_EQ(store.ReadDWord(kKey, "b149"), 149);
}

} // namespace
} // namespace nimbrel
