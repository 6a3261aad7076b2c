#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nimbrel {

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
// did not exist; after every change, the bytes written. Kept in a private
// folder of the program's own data, one per client.
class SetupJournal {
  public:
    explicit SetupJournal(std::filesystem::path folder);

    // The journal folder of one client under the program's own data.
    static SetupJournal ForClient(std::string_view clientId);

    bool Exists() const;
    const std::filesystem::path& Folder() const { return m_folder; }

    // Replaces `file` atomically with `bytes`, keeping its access rights;
    // a symbolic link is kept and the file it names replaced.
    // A file the keeper keeps is changed through it.
    void ReplaceFile(const std::filesystem::path& file, std::string_view bytes, FileKeeper* keeper = nullptr);
    // Makes `link` a symbolic link to `target`; `link` must not exist or be
    // a symbolic link already (the caller checked that it is ours).
    void MakeLink(const std::filesystem::path& link, const std::filesystem::path& target);

    // Puts back what was there before the set-up, for every file that
    // nothing else changed since. Each line of the answer says what was done.
    std::vector<std::string> Undo(FileKeeper* keeper = nullptr);

  private:
    struct Entry {
        std::string Kind; // "file", "absent" (created by us) or "link"
        std::filesystem::path Path;
        std::size_t Index = 0;
    };
    std::vector<Entry> Load() const;
    void Save(const std::vector<Entry>& entries) const;
    Entry& Record(std::vector<Entry>& entries, const std::filesystem::path& path, std::string kind);
    std::filesystem::path Copy(const Entry& e, const char* which) const;
    void ReplaceKept(const std::filesystem::path& file, std::string_view bytes, FileKeeper& keeper);
    std::string UndoEntry(const Entry& e, bool& kept, FileKeeper* keeper) const;
    std::string UndoKept(const Entry& e, bool& kept, FileKeeper& keeper) const;

    std::filesystem::path m_folder;
};

} // namespace nimbrel
