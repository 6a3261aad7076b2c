/*
 * Declares a store that maps a tree of backslash-separated keys with named values onto one SQLite
 * connection. The object alone owns that connection and closes it when destroyed. Public calls
 * translate a key path to a row id through the private helpers and run SQL on the shared handle,
 * and the schema is brought up to date before the constructor returns.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "core/Store.h"

// Declared here so that users of the store need no sqlite3.h.
struct sqlite3;

namespace nimbrel {

// The settings store in one SQLite file. Every operation is its own
// transaction; writers from several processes wait for each other instead of
// losing a write.
class SqliteStore final : public Store {
  public:
    // Opens (creating when missing) the database file and its folder.
    // Throws StoreError when the file cannot be opened or migrated.
    explicit SqliteStore(const std::filesystem::path& file);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    bool KeyExists(std::string_view keyPath) override;
    void CreateKey(std::string_view keyPath) override;
    std::vector<std::string> SubKeyNames(std::string_view keyPath) override;

    bool ValueExists(std::string_view keyPath, std::string_view name) noexcept override;
    std::optional<ValueKind> KindOf(std::string_view keyPath, std::string_view name) override;

    std::int32_t ReadDWord(std::string_view keyPath, std::string_view name) override;
    std::string ReadString(std::string_view keyPath, std::string_view name) override;
    std::size_t ReadBinary(std::string_view keyPath, std::string_view name,
                           std::span<std::byte> buffer) override;

    void WriteDWord(std::string_view keyPath, std::string_view name, std::int32_t value) override;
    void WriteString(std::string_view keyPath, std::string_view name, std::string_view value) override;
    void WriteBinary(std::string_view keyPath, std::string_view name,
                     std::span<const std::byte> value) override;
    void WriteStrings(std::string_view keyPath,
                      std::span<const std::pair<std::string, std::string>> values) override;
    std::size_t AddStrings(std::string_view keyPath,
                           std::span<const std::pair<std::string, std::string>> values,
                           bool onlyIntoEmptyKey) override;

    void DeleteValue(std::string_view keyPath, std::string_view name) override;
    std::vector<std::string> ValueNames(std::string_view keyPath) override;
    std::vector<NamedValue> ReadValues(std::string_view keyPath) override;

    // A higher number needs its own step in Migrate: the constructor only compares this with the
    // version in the file.
    static constexpr int kSchemaVersion = 1;

  private:
    class Statement;
    // Nested classes reach private members, which lets Transaction use m_db and Execute.
    class Transaction;

    void Execute(const char* sql);
    std::int64_t SchemaVersion();
    void Migrate();
    std::optional<std::int64_t> FindKey(std::string_view keyPath);
    std::int64_t CreateKeyIn(std::string_view keyPath);
    std::optional<NamedValue> Fetch(std::string_view keyPath, std::string_view name);
    // Fetch answers nullopt for a missing value; FetchKind throws ValueReadError for it and for a
    // value of another kind.
    NamedValue FetchKind(std::string_view keyPath, std::string_view name, ValueKind kind);
    void Put(std::string_view keyPath, std::string_view name, ValueKind kind, const void* data,
             std::size_t size);

    struct Closer {
        void operator()(sqlite3* db) const;
    };
    // As a member it closes the connection even when the constructor throws after opening.
    std::unique_ptr<sqlite3, Closer> m_db;
};

} // namespace nimbrel
