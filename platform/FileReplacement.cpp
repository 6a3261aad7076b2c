#include "platform/FileReplacement.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <set>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

#include "platform/PosixFile.h"
#include "platform/StaleTemporaries.h"

namespace nimbrel {
namespace fs = std::filesystem;

namespace {

// As open() and every other program make a file: the umask takes its bits
// off, so a user who keeps their files private gets private signatures.
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kUnknownUmask = 07777;

// The folder a target stands in, as the text before its last '/', found
// without splitting the path into its parts.
std::string_view FolderOf(const fs::path& target) {
    const std::string& path = target.native();
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string_view("/") : std::string_view(path).substr(0, slash);
}

void WriteAll(int fd, std::string_view bytes, const fs::path& path) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw FileError("Cannot write", path, errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// The process's file-creation mask, read without setting it: umask() would
// change it for a moment under the program's other threads.
mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("Umask:"))
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    return kUnknownUmask;
}

// Six letters or digits, as mkstemp makes them; O_EXCL settles a clash.
std::string RandomSuffix() {
    static constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static thread_local std::uint64_t state = [] {
        std::uint64_t seed = 0;
        if (::getrandom(&seed, sizeof seed, 0) != sizeof seed)
            seed = static_cast<std::uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ull;
        return seed | 1;
    }();
    std::string suffix(6, '\0');
    for (char& c : suffix) {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        c = kAlphabet[state % kAlphabet.size()];
    }
    return suffix;
}

// A temporary file beside its target, renamed over the target on Commit and
// removed again when the replacement does not complete.
class PendingReplacement {
  public:
    PendingReplacement(const OpenFolder& folder, std::string name, std::string_view bytes, mode_t umask)
        : m_folder(folder), m_name(std::move(name)) {
        if (folder.Error() != 0)
            throw FileError("Cannot write", Target(), folder.Error());
        // A replacement keeps the target's rights, also the bits the umask
        // would take off; a new file gets what the umask leaves.
        struct stat st {};
        const bool exists = ::fstatat(folder.Descriptor(), m_name.c_str(), &st, 0) == 0;
        const mode_t mode = exists ? (st.st_mode & 07777) : kNewFileMode;
        UniqueFd file = CreateTemporary(mode & 0777);
        try {
            if (exists && (mode & 0777 & ~umask) != mode && ::fchmod(file.Get(), mode) != 0)
                throw FileError("Cannot write", Target(), errno);
            WriteAll(file.Get(), bytes, Target());
            if (file.Close() != 0)
                throw FileError("Cannot write", Target(), errno);
        } catch (...) {
            Discard();
            throw;
        }
    }
    ~PendingReplacement() { Discard(); }

    PendingReplacement(const PendingReplacement&) = delete;
    PendingReplacement& operator=(const PendingReplacement&) = delete;

    const OpenFolder& Folder() const { return m_folder; }
    const std::string& TemporaryName() const { return m_temp; }

    // The data must reach the disk before the rename, so a crash leaves the
    // old or the new file, never a truncated one: with `flushed` the caller
    // has already flushed the whole file system.
    void Commit(bool flushed) {
        if (!flushed)
            FlushData();
        const int dir = m_folder.Descriptor();
        if (::renameat(dir, m_temp.c_str(), dir, m_name.c_str()) != 0)
            throw FileError("Cannot replace", Target(), errno);
        m_temp.clear();
    }

    // As Commit, but false (and the temporary removed) when a file of the
    // name exists: a new file never replaces another.
    bool CommitNew() {
        FlushData();
        const int dir = m_folder.Descriptor();
        if (::renameat2(dir, m_temp.c_str(), dir, m_name.c_str(), RENAME_NOREPLACE) == 0) {
            m_temp.clear();
            return true;
        }
        if (errno == EEXIST)
            return false;
        throw FileError("Cannot write", Target(), errno);
    }

  private:
    fs::path Target() const { return m_folder.Path() / m_name; }

    UniqueFd CreateTemporary(mode_t mode) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string temp = "." + m_name + "." + RandomSuffix();
            const int fd = ::openat(m_folder.Descriptor(), temp.c_str(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (fd >= 0) {
                m_temp = std::move(temp);
                return UniqueFd(fd);
            }
            if (errno != EEXIST)
                break;
        }
        throw FileError("Cannot write", Target(), errno);
    }

    void FlushData() {
        const UniqueFd file(
            ::openat(m_folder.Descriptor(), m_temp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (file.Get() < 0 || ::fdatasync(file.Get()) != 0)
            throw FileError("Cannot write", Target(), errno);
    }

    void Discard() {
        if (!m_temp.empty())
            ::unlinkat(m_folder.Descriptor(), m_temp.c_str(), 0);
        m_temp.clear();
    }

    const OpenFolder& m_folder;
    std::string m_name;
    std::string m_temp;
};

} // namespace

void WriteFileAtomic(const fs::path& path, std::string_view bytes) {
    const std::string name = path.filename().string();
    const OpenFolder folder{fs::path(FolderOf(path))};
    TidyFolderBeforeWriting(folder.Path(), std::span(&name, 1));
    PendingReplacement(folder, name, bytes, kUnknownUmask).Commit(false);
}

void SyncFolder(const fs::path& folder) {
    const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() < 0 || ::fsync(fd.Get()) != 0)
        throw FileError("Cannot write", folder, errno);
}

bool CreateFileAtomic(const fs::path& path, std::string_view bytes,
                      const std::function<void()>& beforeRename) {
    const std::string name = path.filename().string();
    const OpenFolder folder{fs::path(FolderOf(path))};
    TidyFolderBeforeWriting(folder.Path(), std::span(&name, 1));
    struct stat st {};
    if (folder.Error() == 0 && ::fstatat(folder.Descriptor(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return false;
    PendingReplacement file(folder, name, bytes, kUnknownUmask);
    if (beforeRename)
        beforeRename();
    return file.CommitNew();
}

struct FileReplacementBatch::Pending {
    // A file added to the batch: its folder, its name, and its temporary
    // unless writing that failed.
    struct Added {
        OpenFolder* folder;
        std::string name;
        std::unique_ptr<PendingReplacement> file;
    };

    mode_t umask = CurrentUmask();
    std::map<std::string, std::unique_ptr<OpenFolder>, std::less<>> folders;
    OpenFolder* lastFolder = nullptr; // files mostly come folder by folder
    std::vector<Added> added;

    OpenFolder& FolderFor(const fs::path& target) {
        const std::string_view folder = FolderOf(target);
        if (lastFolder && lastFolder->Path().native() == folder)
            return *lastFolder;
        auto found = folders.find(folder);
        if (found == folders.end())
            found = folders.emplace(folder, std::make_unique<OpenFolder>(fs::path(folder))).first;
        lastFolder = found->second.get();
        return *lastFolder;
    }

    // Temporaries a crash left beside these targets go before new ones come;
    // this batch's own are fresh and skipped without a look.
    void TidyFolders() const {
        std::map<const OpenFolder*, std::vector<std::string>> names, ours;
        for (const Added& a : added) {
            names[a.folder].push_back(a.name);
            if (a.file)
                ours[a.folder].push_back(a.file->TemporaryName());
        }
        for (const auto& [folder, targetNames] : names)
            TidyFolderBeforeWriting(folder->Path(), targetNames, ours[folder]);
    }

    // Tidying a large batch's folders lists many names: that is done while
    // the flush waits for the disk. Answers the devices that were flushed.
    std::set<dev_t> TidyFoldersAndFlush() const {
        constexpr std::size_t kManyFiles = 256;
        std::future<void> tidied;
        if (added.size() >= kManyFiles) {
            try {
                tidied = std::async(std::launch::async, [this] { TidyFolders(); });
            } catch (const std::system_error&) {
                // No thread to spare: tidied below, as for a small batch.
            }
        }
        if (!tidied.valid())
            TidyFolders();
        const std::set<dev_t> flushed = FlushFileSystems();
        if (tidied.valid())
            tidied.get();
        return flushed;
    }

    // One flush per file system; answers the devices that were flushed.
    std::set<dev_t> FlushFileSystems() const {
        std::set<dev_t> tried, flushed;
        for (const auto& [path, folder] : folders)
            if (folder->Error() == 0 && tried.insert(folder->Device()).second &&
                ::syncfs(folder->Descriptor()) == 0)
                flushed.insert(folder->Device());
        return flushed;
    }
};

FileReplacementBatch::FileReplacementBatch() : m_pending(std::make_unique<Pending>()) {}

FileReplacementBatch::~FileReplacementBatch() = default;

bool FileReplacementBatch::Add(const fs::path& target, std::string_view bytes) {
    OpenFolder& folder = m_pending->FolderFor(target);
    Pending::Added& added =
        m_pending->added.emplace_back(Pending::Added{&folder, target.filename().string(), {}});
    try {
        added.file = std::make_unique<PendingReplacement>(folder, added.name, bytes, m_pending->umask);
    } catch (const std::exception&) {
        added.file.reset();
    }
    return added.file != nullptr;
}

std::vector<bool> FileReplacementBatch::Commit() {
    const std::set<dev_t> flushed = m_pending->TidyFoldersAndFlush();
    std::vector<bool> replaced;
    for (Pending::Added& added : m_pending->added) {
        bool done = false;
        try {
            if (added.file) {
                // Where the file system could not be flushed, each file is.
                added.file->Commit(flushed.contains(added.folder->Device()));
                done = true;
            }
        } catch (const std::exception&) {
        }
        replaced.push_back(done);
    }
    m_pending->added.clear();
    m_pending->lastFolder = nullptr;
    m_pending->folders.clear();
    return replaced;
}

std::vector<bool> ReplaceFilesAtomic(std::span<const PendingFile> files) {
    FileReplacementBatch batch;
    for (const PendingFile& file : files)
        batch.Add(file.Target, file.Bytes);
    return batch.Commit();
}

} // namespace nimbrel
