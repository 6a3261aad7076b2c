#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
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
// Kept in a private folder of the program's own data, one per client.
//
// A change is recorded, and the record made durable, before the file is
// replaced; it counts as pending until the file is written. A change cut
// short (a crash, a kill, a power cut) is settled by the next set-up or
// undo: kept when the file holds it, dropped when the file is as it was.
// The caller holds the record's SetupLock around every change and undo.
class SetupJournal {
  public:
    explicit SetupJournal(std::filesystem::path folder);

    // The journal folder of one client under the program's own data.
    static SetupJournal ForClient(std::string_view clientId);

    bool Exists() const;
    const std::filesystem::path& Folder() const { return m_folder; }
    // Whether a set-up recorded a change of `file` (a link taken as the
    // file it names, as ReplaceFile takes it).
    bool Records(const std::filesystem::path& file) const;

    // Replaces `file` atomically with `bytes`, keeping its access rights;
    // a symbolic link is kept and the file it names replaced.
    // A file the keeper keeps is changed through it. With a format, the
    // settings changed are remembered, so undo can take them out of the
    // file after others changed it; settings of Nimbrel's own that meet no
    // record (a set-up lost) count as Nimbrel's, not as the user's.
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

    // Whether any setting, link or file a set-up made is still in place,
    // a pending change included.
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
    void MakeRecordFolder() const;

    // The record of a change, durable and pending; answers its entry.
    Entry Prepare(const Change& change);
    void WritePending(const Entry& e, const Change& change, bool first) const;
    // The change is in the file: the pending record becomes the record.
    void Complete(const Entry& e, std::string_view written) const;
    void Commit(const Entry& e) const;
    // The change is not in the file: its pending record goes.
    void Drop(const Entry& e);
    void RemoveRecordFiles(const Entry& e, bool withOriginal) const;
    void Settle();
    void SettleEntry(const Entry& e);

    void ReplaceKept(const std::filesystem::path& file, std::string_view bytes, FileKeeper& keeper,
                     const ConfigFormat* format);
    std::string UndoEntry(const Entry& e, FileKeeper* keeper) const;
    std::string UndoFile(const Entry& e, FileKeeper* keeper) const;
    std::string UndoChangedFile(const Entry& e, const std::string& current,
                                const std::function<std::string()>& remove,
                                const std::function<void(const std::string&)>& write) const;
    bool StillHolds(const Entry& e) const;
    bool StillHoldsAs(const Entry& e, const std::string& current, const char* written,
                      const char* edits) const;

    std::filesystem::path m_folder;
};

} // namespace nimbrel
