/*
 * Keeps a tree of keys with named, typed values in two SQLite tables, keys and vals. A backslash
 * path is walked one part at a time from id 0 to a key id, and values hang off that id. Reads go
 * through FindKey and a SELECT without an explicit transaction; writes make their changes inside a
 * Transaction, so an exception on the way undoes the whole operation. All methods share the
 * connection in m_db, which the constructor sets up and migrates first.
 */
#include "platform/SqliteStore.h"

#include <cstring>
#include <sqlite3.h>
#include <sys/stat.h>

namespace nimbrel {
namespace fs = std::filesystem;

namespace {

constexpr int kBusyTimeoutMs = 15000;

std::vector<std::string_view> SplitKeyPath(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

} // namespace

void SqliteStore::Closer::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

// One prepared statement, finalized when it leaves scope. Parameters count from 1, as ?1 does,
// while result columns count from 0. Binding returns the statement, so calls can be chained up to
// Step.
class SqliteStore::Statement {
  public:
    Statement(sqlite3* db, const char* sql) : m_db(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            throw StoreError(std::string("Settings store error: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int i, std::int64_t v) { return Check(sqlite3_bind_int64(m_stmt, i, v)); }
    Statement& Bind(int i, std::string_view v) {
        return Check(sqlite3_bind_text(m_stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
    }
    // A null pointer would bind SQL NULL, which the NOT NULL column data refuses. An empty value
    // therefore passes the address of a dummy byte with size 0 and is stored as a zero-length
    // blob.
    Statement& BindBlob(int i, const void* data, std::size_t size) {
        static const char empty = 0;
        return Check(
            sqlite3_bind_blob(m_stmt, i, size ? data : &empty, static_cast<int>(size), SQLITE_TRANSIENT));
    }
    // True while a row is available.
    bool Step() {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw StoreError(std::string("Settings store error: ") + sqlite3_errmsg(m_db));
    }
    // The reset must come before new values are bound: SQLite refuses to bind to a statement that
    // has been stepped and not reset.
    void Reset() {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    std::int64_t Int(int col) const { return sqlite3_column_int64(m_stmt, col); }
    // Copies the column, because SQLite's pointer is good only until the next step, reset or
    // finalize. A zero-length blob comes back as a null pointer and turns into an empty string.
    std::string Bytes(int col) const {
        const void* data = sqlite3_column_blob(m_stmt, col);
        const int size = sqlite3_column_bytes(m_stmt, col);
        return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size))
                    : std::string();
    }

  private:
    Statement& Check(int rc) {
        if (rc != SQLITE_OK)
            throw StoreError(std::string("Settings store error: ") + sqlite3_errmsg(m_db));
        return *this;
    }
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

// A write transaction that takes the write lock at once (waiting for other
// processes) and rolls back unless committed.
class SqliteStore::Transaction {
  public:
    // SQLite does not nest BEGIN, so code that runs under a Transaction calls CreateKeyIn and not
    // CreateKey or Put, which open their own.
    explicit Transaction(SqliteStore& store) : m_store(store) { m_store.Execute("BEGIN IMMEDIATE"); }
    ~Transaction() {
        if (!m_done)
            sqlite3_exec(m_store.m_db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit() {
        // m_done is set only after COMMIT succeeds; when it throws, the destructor still rolls
        // back.
        m_store.Execute("COMMIT");
        m_done = true;
    }

  private:
    SqliteStore& m_store;
    bool m_done = false;
};

SqliteStore::SqliteStore(const fs::path& file) {
    std::error_code ec;
    const bool isNew = !fs::exists(file, ec);
    if (isNew && file.has_parent_path()) {
        fs::create_directories(file.parent_path(), ec);
        ::chmod(file.parent_path().c_str(), 0700);
    }
    // SQLite can hand out a handle even when opening fails, and it must be closed; m_db takes it
    // before rc is checked, which also keeps it alive for sqlite3_errmsg.
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    m_db.reset(raw);
    if (rc != SQLITE_OK)
        throw StoreError("Cannot open the settings store " + file.string() + ": " +
                         (raw ? sqlite3_errmsg(raw) : "out of memory"));
    if (isNew)
        ::chmod(file.c_str(), 0600);
    sqlite3_busy_timeout(m_db.get(), kBusyTimeoutMs);
    // The -wal and -shm files stay when the last connection closes, so a
    // command that only reads creates and removes no file at all.
    int persistWal = 1;
    sqlite3_file_control(m_db.get(), "main", SQLITE_FCNTL_PERSIST_WAL, &persistWal);
    // The last connection to close copies the log into the store; the log is
    // then emptied, or the next process would find its frames again, rebuild
    // its index from them and copy and flush them all once more when it closes.
    Execute("PRAGMA journal_size_limit=0");
    Execute("PRAGMA foreign_keys=ON");
    if (SchemaVersion() != kSchemaVersion)
        Migrate();
}

SqliteStore::~SqliteStore() = default;

void SqliteStore::Execute(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(m_db.get(), sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw StoreError("Settings store error: " + message);
    }
}

// A plain read: it takes no write lock, so a start never waits for another
// process that is writing.
std::int64_t SqliteStore::SchemaVersion() {
    Statement version(m_db.get(), "PRAGMA user_version");
    version.Step();
    const std::int64_t current = version.Int(0);
    if (current > kSchemaVersion)
        throw StoreError("The settings store was written by a newer Nimbrel (schema " +
                         std::to_string(current) + ")");
    return current;
}

// Only an old schema takes the write lock; the version is read again under
// it, as another process may have migrated in the meantime.
void SqliteStore::Migrate() {
    // The journal mode cannot change inside a transaction; it is kept in the file.
    sqlite3_exec(m_db.get(), "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    Transaction tx(*this);
    if (SchemaVersion() < 1) {
        // Top-level keys have parent 0, which is no row's id as ids start at 1; parent therefore
        // carries no foreign key. NOCASE folds ASCII letters, so App and app are the same key.
        // FindKey and INSERT OR IGNORE both lean on UNIQUE(parent, name).
        Execute("CREATE TABLE keys("
                " id INTEGER PRIMARY KEY,"
                " parent INTEGER NOT NULL,"
                " name TEXT NOT NULL COLLATE NOCASE,"
                " UNIQUE(parent, name))");
        // AUTOINCREMENT never hands out an id again, so ORDER BY id lists values in the order they
        // were first written. A BLOB column converts nothing: an integer stays an integer beside
        // the byte strings of the other kinds.
        Execute("CREATE TABLE vals("
                " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                " key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,"
                " name TEXT NOT NULL COLLATE NOCASE,"
                " kind INTEGER NOT NULL,"
                " data BLOB NOT NULL,"
                " UNIQUE(key, name))");
        // The version is part of the transaction, so tables and number are stored together or not
        // at all.
        Execute("PRAGMA user_version = 1");
    }
    tx.Commit();
}

// Each part's id is the parent for the next: with A as row 1 and B as row 2 below it, A\B goes 0,
// 1, 2. A missing part ends the walk with nullopt, while an empty path answers 0, the root above
// the top-level keys.
std::optional<std::int64_t> SqliteStore::FindKey(std::string_view keyPath) {
    std::int64_t id = 0;
    for (std::string_view part : SplitKeyPath(keyPath)) {
        Statement q(m_db.get(), "SELECT id FROM keys WHERE parent = ?1 AND name = ?2");
        q.Bind(1, id).Bind(2, part);
        if (!q.Step())
            return std::nullopt;
        id = q.Int(0);
    }
    return id;
}

// The caller must hold a Transaction, or a failure halfway would leave part of the path behind.
// The id is read back with a SELECT because an ignored insert sets no new row id; an existing key
// keeps its spelling.
std::int64_t SqliteStore::CreateKeyIn(std::string_view keyPath) {
    std::int64_t id = 0;
    for (std::string_view part : SplitKeyPath(keyPath)) {
        Statement insert(m_db.get(), "INSERT OR IGNORE INTO keys(parent, name) VALUES(?1, ?2)");
        insert.Bind(1, id).Bind(2, part).Step();
        Statement q(m_db.get(), "SELECT id FROM keys WHERE parent = ?1 AND name = ?2");
        q.Bind(1, id).Bind(2, part).Step();
        id = q.Int(0);
    }
    return id;
}

bool SqliteStore::KeyExists(std::string_view keyPath) {
    return FindKey(keyPath).has_value();
}

void SqliteStore::CreateKey(std::string_view keyPath) {
    if (FindKey(keyPath))
        return; // no write lock for a key that is already there
    Transaction tx(*this);
    CreateKeyIn(keyPath);
    tx.Commit();
}

std::vector<std::string> SqliteStore::SubKeyNames(std::string_view keyPath) {
    std::vector<std::string> names;
    const auto key = FindKey(keyPath);
    if (!key)
        return names;
    Statement q(m_db.get(), "SELECT name FROM keys WHERE parent = ?1 ORDER BY id");
    q.Bind(1, *key);
    while (q.Step())
        names.push_back(q.Bytes(0));
    return names;
}

namespace {

// Columns: name, kind, data.
template <class Row> NamedValue ValueOfRow(const Row& row) {
    // A DWord's number sits in the data column as an integer, any other kind as a blob; the side
    // that does not apply stays 0 or empty.
    NamedValue v{row.Bytes(0), static_cast<ValueKind>(row.Int(1)), 0, {}};
    if (v.Kind == ValueKind::DWord)
        v.Number = static_cast<std::int32_t>(row.Int(2));
    else
        v.Bytes = row.Bytes(2);
    return v;
}

} // namespace

std::optional<NamedValue> SqliteStore::Fetch(std::string_view keyPath, std::string_view name) {
    const auto key = FindKey(keyPath);
    if (!key)
        return std::nullopt;
    Statement q(m_db.get(), "SELECT name, kind, data FROM vals WHERE key = ?1 AND name = ?2");
    q.Bind(1, *key).Bind(2, name);
    if (!q.Step())
        return std::nullopt;
    return ValueOfRow(q);
}

std::vector<NamedValue> SqliteStore::ReadValues(std::string_view keyPath) {
    std::vector<NamedValue> values;
    const auto key = FindKey(keyPath);
    if (!key)
        return values;
    Statement q(m_db.get(), "SELECT name, kind, data FROM vals WHERE key = ?1 ORDER BY id");
    q.Bind(1, *key);
    while (q.Step())
        values.push_back(ValueOfRow(q));
    return values;
}

NamedValue SqliteStore::FetchKind(std::string_view keyPath, std::string_view name, ValueKind kind) {
    auto v = Fetch(keyPath, name);
    if (!v)
        throw ValueReadError("The value " + Quoted(name) + " does not exist");
    if (v->Kind != kind)
        throw ValueReadError("The value " + Quoted(name) + " is a " + std::string(KindName(v->Kind)) +
                             " value, not a " + std::string(KindName(kind)) + " value");
    return *v;
}

bool SqliteStore::ValueExists(std::string_view keyPath, std::string_view name) noexcept {
    // A store error, such as a lock that lasted past the timeout, counts as absent here, since the
    // function must not throw.
    try {
        return Fetch(keyPath, name).has_value();
    } catch (...) {
        return false;
    }
}

std::optional<ValueKind> SqliteStore::KindOf(std::string_view keyPath, std::string_view name) {
    auto v = Fetch(keyPath, name);
    return v ? std::optional<ValueKind>(v->Kind) : std::nullopt;
}

std::int32_t SqliteStore::ReadDWord(std::string_view keyPath, std::string_view name) {
    return FetchKind(keyPath, name, ValueKind::DWord).Number;
}

std::string SqliteStore::ReadString(std::string_view keyPath, std::string_view name) {
    return FetchKind(keyPath, name, ValueKind::String).Bytes;
}

std::size_t SqliteStore::ReadBinary(std::string_view keyPath, std::string_view name,
                                    std::span<std::byte> buffer) {
    // A missing value answers 0 instead of throwing as FetchKind does, and so does a stored empty
    // one. A 20-byte value throws for a 16-byte buffer before anything is copied; a 16-byte value
    // in a 20-byte buffer leaves the last 4 bytes untouched.
    auto v = Fetch(keyPath, name);
    if (!v)
        return 0;
    if (v->Kind != ValueKind::Binary)
        throw ValueReadError("The value " + Quoted(name) + " is not a binary value");
    if (v->Bytes.size() > buffer.size())
        throw ValueReadError("The value " + Quoted(name) + " is larger than " +
                             std::to_string(buffer.size()) + " bytes");
    std::memcpy(buffer.data(), v->Bytes.data(), v->Bytes.size());
    return v->Bytes.size();
}

namespace {
// Updating on conflict keeps the row and its id, so a rewritten value holds its place in ORDER BY
// id; replacing the row would move it to the end.
constexpr const char* kUpsertValue =
    "INSERT INTO vals(key, name, kind, data) VALUES(?1, ?2, ?3, ?4)"
    " ON CONFLICT(key, name) DO UPDATE SET kind = excluded.kind, data = excluded.data";
} // namespace

// For a DWord, `data` must point to an int32_t and `size` is not used.
void SqliteStore::Put(std::string_view keyPath, std::string_view name, ValueKind kind, const void* data,
                      std::size_t size) {
    Transaction tx(*this);
    const std::int64_t key = CreateKeyIn(keyPath);
    Statement upsert(m_db.get(), kUpsertValue);
    upsert.Bind(1, key).Bind(2, name).Bind(3, static_cast<std::int64_t>(kind));
    if (kind == ValueKind::DWord)
        upsert.Bind(4, static_cast<std::int64_t>(*static_cast<const std::int32_t*>(data)));
    else
        upsert.BindBlob(4, data, size);
    upsert.Step();
    tx.Commit();
}

void SqliteStore::WriteStrings(std::string_view keyPath,
                               std::span<const std::pair<std::string, std::string>> values) {
    if (values.empty())
        return;
    // One transaction covers the batch: a failure on the last pair also undoes the first. When a
    // name occurs twice, the later text wins.
    Transaction tx(*this);
    const std::int64_t key = CreateKeyIn(keyPath);
    Statement upsert(m_db.get(), kUpsertValue);
    for (const auto& [name, text] : values) {
        upsert.Bind(1, key).Bind(2, name).Bind(3, static_cast<std::int64_t>(ValueKind::String));
        upsert.BindBlob(4, text.data(), text.size());
        upsert.Step();
        upsert.Reset();
    }
    tx.Commit();
}

std::size_t SqliteStore::AddStrings(std::string_view keyPath,
                                    std::span<const std::pair<std::string, std::string>> values,
                                    bool onlyIntoEmptyKey) {
    if (values.empty())
        return 0;
    Transaction tx(*this);
    const std::int64_t key = CreateKeyIn(keyPath);
    // Checked under the write lock, so two processes cannot both find the key empty and fill it.
    if (onlyIntoEmptyKey) {
        Statement any(m_db.get(), "SELECT 1 FROM vals WHERE key = ?1 LIMIT 1");
        if (any.Bind(1, key).Step())
            return 0; // the transaction rolls back: it changed nothing
    }
    Statement insert(m_db.get(), "INSERT INTO vals(key, name, kind, data) VALUES(?1, ?2, ?3, ?4)"
                                 " ON CONFLICT(key, name) DO NOTHING");
    std::size_t added = 0;
    for (const auto& [name, text] : values) {
        insert.Bind(1, key).Bind(2, name).Bind(3, static_cast<std::int64_t>(ValueKind::String));
        insert.BindBlob(4, text.data(), text.size());
        insert.Step();
        // A skipped insert counts 0 changes: three pairs of which the second name is taken add 1 +
        // 0 + 1 = 2.
        added += static_cast<std::size_t>(sqlite3_changes(m_db.get()));
        insert.Reset();
    }
    tx.Commit();
    return added;
}

void SqliteStore::WriteDWord(std::string_view keyPath, std::string_view name, std::int32_t value) {
    Put(keyPath, name, ValueKind::DWord, &value, sizeof value);
}

void SqliteStore::WriteString(std::string_view keyPath, std::string_view name, std::string_view value) {
    Put(keyPath, name, ValueKind::String, value.data(), value.size());
}

void SqliteStore::WriteBinary(std::string_view keyPath, std::string_view name,
                              std::span<const std::byte> value) {
    Put(keyPath, name, ValueKind::Binary, value.data(), value.size());
}

void SqliteStore::DeleteValue(std::string_view keyPath, std::string_view name) {
    Transaction tx(*this);
    // A missing key or value is no error, and the key's row stays after its last value is gone.
    if (const auto key = FindKey(keyPath)) {
        Statement del(m_db.get(), "DELETE FROM vals WHERE key = ?1 AND name = ?2");
        del.Bind(1, *key).Bind(2, name).Step();
    }
    tx.Commit();
}

std::vector<std::string> SqliteStore::ValueNames(std::string_view keyPath) {
    std::vector<std::string> names;
    const auto key = FindKey(keyPath);
    if (!key)
        return names;
    Statement q(m_db.get(), "SELECT name FROM vals WHERE key = ?1 ORDER BY id");
    q.Bind(1, *key);
    while (q.Step())
        names.push_back(q.Bytes(0));
    return names;
}

} // namespace nimbrel
