#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nimbrel {

// The kinds a stored value can have; they mirror the per-user registry the
// settings layout was designed around.
enum class ValueKind { DWord, String, Binary };

constexpr std::string_view KindName(ValueKind kind) {
    switch (kind) {
    case ValueKind::DWord:
        return "dword";
    case ValueKind::String:
        return "string";
    case ValueKind::Binary:
        return "binary";
    }
    return "unknown";
}

// Raised when the store itself fails: a refused write, a damaged file.
class StoreError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Raised when one value cannot be read as asked: another kind, a missing
// value, a byte block larger than the caller's buffer.
class ValueReadError : public StoreError {
  public:
    using StoreError::StoreError;
};

// One stored value: a DWord in Number, a string or byte block in Bytes.
struct NamedValue {
    std::string Name;
    ValueKind Kind = ValueKind::String;
    std::int32_t Number = 0;
    std::string Bytes;
};

// Persistent hierarchical key/value store. Key paths use backslashes
// ("Software\Velmaro\Nimbrel"); key paths and value names compare without
// letter case. Every write is atomic on its own.
class Store {
  public:
    virtual ~Store() = default;

    virtual bool KeyExists(std::string_view keyPath) = 0;
    // Creates the key and any missing parents; an existing key is no error.
    virtual void CreateKey(std::string_view keyPath) = 0;
    virtual std::vector<std::string> SubKeyNames(std::string_view keyPath) = 0;

    // Never fails: any trouble reading the store answers false.
    virtual bool ValueExists(std::string_view keyPath, std::string_view name) noexcept = 0;
    virtual std::optional<ValueKind> KindOf(std::string_view keyPath, std::string_view name) = 0;

    virtual std::int32_t ReadDWord(std::string_view keyPath, std::string_view name) = 0;
    // The whole stored text; the store keeps the length, so zero bytes survive.
    virtual std::string ReadString(std::string_view keyPath, std::string_view name) = 0;
    // 0 when the value is missing, else its size; the bytes are copied when
    // they fit, a larger value raises.
    virtual std::size_t ReadBinary(std::string_view keyPath, std::string_view name,
                                   std::span<std::byte> buffer) = 0;

    virtual void WriteDWord(std::string_view keyPath, std::string_view name, std::int32_t value) = 0;
    virtual void WriteString(std::string_view keyPath, std::string_view name, std::string_view value) = 0;
    virtual void WriteBinary(std::string_view keyPath, std::string_view name,
                             std::span<const std::byte> value) = 0;
    // Creates or replaces every (name, text) pair as string values in one
    // write: all of them are stored or, on failure, none.
    virtual void WriteStrings(std::string_view keyPath,
                              std::span<const std::pair<std::string, std::string>> values) = 0;

    // Adds, as string values, the pairs whose name has no value in the key
    // yet, in one write that looks again under the store's write lock, so a
    // value written meanwhile by another process is never replaced. With
    // `onlyIntoEmptyKey`, nothing is added unless the key holds no value at
    // all. Answers how many were added.
    virtual std::size_t AddStrings(std::string_view keyPath,
                                   std::span<const std::pair<std::string, std::string>> values,
                                   bool onlyIntoEmptyKey) = 0;

    // A missing value is no error.
    virtual void DeleteValue(std::string_view keyPath, std::string_view name) = 0;
    // Value names in creation order; replacing a value keeps its place.
    virtual std::vector<std::string> ValueNames(std::string_view keyPath) = 0;
    // Every value of the key in creation order, read at once; none for a
    // missing key.
    virtual std::vector<NamedValue> ReadValues(std::string_view keyPath) = 0;

    bool ReadFlag(std::string_view keyPath, std::string_view name) { return ReadDWord(keyPath, name) != 0; }
    void WriteFlag(std::string_view keyPath, std::string_view name, bool value) {
        WriteDWord(keyPath, name, value ? 1 : 0);
    }
};

} // namespace nimbrel
