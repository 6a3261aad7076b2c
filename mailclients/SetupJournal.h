#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nimbrel {

class ConfigFormat;

// The largest configuration file of a mail client that a set-up reads.
inline constexpr std::uintmax_t kMaxClientFileBytes = 64ull * 1024 * 1024;

// A client's configuration file, read only when it is a regular file (or a
// link to one) of at most kMaxClientFileBytes, so a FIFO, a device or a huge
// file is refused at once. Throws std::runtime_error naming the file.
std::string ReadClientFile(const std::filesystem::path& file);
// No value when nothing is at `file`; a link to nothing is refused.
std::optional<std::string> ReadClientFileIfPresent(const std::filesystem::path& file);

// A service that keeps some of a client's files and must change them itself,
// as Evolution's source registry keeps its sources while it runs.
class FileKeeper {
  public:
    virtual ~FileKeeper() = default;
    virtual bool Keeps(const std::filesystem::path& file) const = 0;
    virtual std::optional<std::string> Read(const std::filesystem::path& file) const = 0;
    // Answers the bytes as the keeper now holds them, which it may have
    // written in its own form.
    virtual std::string Write(const std::filesystem::path& file, std::string_view bytes) = 0;
    virtual void Remove(const std::filesystem::path& file) = 0;
};

// What a mail-client set-up changed, so it can be undone: before the first
// change of a file, a copy of it (with its access rights) or a note that it
// did not exist; after every change, the bytes written; for a file read
// through a ConfigFormat, each setting changed with its value before the
// first set-up and the value the latest one wrote; the folders created.
// Written only once the change is made. Kept in a private folder of the
// program's own data, one per client.
class SetupJournal {
  public:
    explicit SetupJournal(std::filesystem::path folder);

    // The journal folder of one client under the program's own data.
    static SetupJournal ForClient(std::string_view clientId);

    bool Exists() const;
    const std::filesystem::path& Folder() const { return m_folder; }

    // Replaces `file` atomically with `bytes`, keeping its access rights;
    // a symbolic link is kept and the file it names replaced.
    // A file the keeper keeps is changed through it. With a format, the
    // settings changed are remembered, so undo can take them out of the
    // file after others changed it.
    void ReplaceFile(const std::filesystem::path& file, std::string_view bytes, FileKeeper* keeper = nullptr,
                     const ConfigFormat* format = nullptr);
    // Makes `link` a symbolic link to `target`; `link` must not exist or be
    // a symbolic link already (the caller checked that it is ours).
    void MakeLink(const std::filesystem::path& link, const std::filesystem::path& target);

    // Takes the set-ups out again: a file nothing else changed gets its
    // bytes from before; in one changed since, the settings Nimbrel set are
    // put back as they were, and those changed since are left and named.
    // Links and files Nimbrel created go, and folders it created when empty.
    // Each line of the answer says what was done.
    std::vector<std::string> Undo(FileKeeper* keeper = nullptr);

    // Whether any setting, link or file a set-up made is still in place.
    bool HoldsOurSettings() const;
    // What Undo would take out or put back, one line for each file, link
    // and folder, in the order the set-ups made them.
    std::vector<std::string> Describe() const;

  private:
    struct Entry {
        std::string Kind; // "file", "absent" (created by us), "link" or "folder"
        std::filesystem::path Path;
        std::size_t Index = 0;
    };
    struct Change {
        std::filesystem::path Path;
        std::optional<std::string> Before;
        unsigned Mode = 0600;
        std::string Written;
        const ConfigFormat* Format = nullptr;
        std::vector<std::filesystem::path> CreatedFolders;
    };
    std::vector<Entry> Load() const;
    void Save(const std::vector<Entry>& entries) const;
    Entry& Record(std::vector<Entry>& entries, const std::filesystem::path& path, std::string kind);
    std::filesystem::path Copy(const Entry& e, const char* which) const;
    void Remember(const Change& change);
    void ReplaceKept(const std::filesystem::path& file, std::string_view bytes, FileKeeper& keeper,
                     const ConfigFormat* format);
    std::string UndoEntry(const Entry& e, FileKeeper* keeper) const;
    std::string UndoFile(const Entry& e, FileKeeper* keeper) const;
    bool StillHolds(const Entry& e) const;

    std::filesystem::path m_folder;
};

} // namespace nimbrel
