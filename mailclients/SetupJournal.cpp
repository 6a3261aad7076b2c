#include "mailclients/SetupJournal.h"

#include <algorithm>
#include <stdexcept>

#include "mailclients/ConfigFormat.h"
#include "mailclients/SetupJournalFiles.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

namespace nimbrel {
namespace fs = std::filesystem;
using namespace setup_journal;

namespace {

// Its presence is what makes a journal exist. One line reads number, tab, kind, tab, path, as in
// 0, file, /home/u/.muttrc; the kinds are file, absent, folder and link.
constexpr const char* kManifest = "manifest";

// The file a link names, so the link itself stays; a link to nothing gets a
// plain message rather than a file-system error.
fs::path Resolved(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_symlink(file, ec))
        return file;
    if (!fs::exists(file, ec))
        throw std::runtime_error(file.string() + " is a link to " + fs::read_symlink(file, ec).string() +
                                 ", which does not exist.");
    return fs::canonical(file);
}

// The folders on the way to `folder` that do not exist yet, outermost first.
std::vector<fs::path> MissingFolders(fs::path folder) {
    std::vector<fs::path> missing;
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as present and ends the
    // walk. With only /home/u there, /home/u/.config/mutt gives .config first and then
    // .config/mutt.
    while (!folder.empty() && folder != folder.root_path() &&
           fs::symlink_status(folder, ec).type() == fs::file_type::not_found) {
        missing.insert(missing.begin(), folder);
        folder = folder.parent_path();
    }
    return missing;
}

// Made one by one, each made durable in its parent, so a record written
// into the last one is still found after a power cut.
void MakeFolders(const std::vector<fs::path>& folders) {
    for (const fs::path& folder : folders) {
        fs::create_directory(folder);
        SyncFolder(folder.parent_path());
    }
}

bool IsThere(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

} // namespace

namespace setup_journal {

// A copy that keeps the original's access rights, so a backup of a private
// file stays private.
void WriteWithMode(const fs::path& path, std::string_view bytes, mode_t mode) {
    WriteFileAtomic(path, bytes);
    if (::chmod(path.c_str(), mode) != 0)
        throw std::runtime_error("Cannot set the access rights of " + path.string());
}

mode_t ModeOf(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        throw std::runtime_error("Cannot read the access rights of " + path.string());
    // Drops the file type bits, which chmod does not take: 0100600 becomes 0600.
    return st.st_mode & 07777;
}

void RemoveEmptyFolders(const std::vector<fs::path>& folders) {
    std::error_code ec;
    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
        fs::remove(*it, ec); // fails, as it should, on a folder that is not empty
}

} // namespace setup_journal

std::optional<std::string> ReadClientFileIfPresent(const fs::path& file) {
    std::error_code ec;
    // A dangling link is not missing by this test; it goes on to ReadClientFile, which throws, so
    // it is not taken for an empty file.
    if (fs::symlink_status(file, ec).type() == fs::file_type::not_found)
        return std::nullopt;
    return ReadClientFile(file);
}

std::string ReadClientFile(const fs::path& file) {
    std::error_code ec;
    if (fs::is_symlink(file, ec) && !fs::exists(file, ec))
        throw std::runtime_error(file.string() + " is a link to " + fs::read_symlink(file, ec).string() +
                                 ", which does not exist.");
    // Not even opened unless it is a regular file: opening a device can do things.
    if (fs::exists(file, ec) && !fs::is_regular_file(file, ec))
        throw std::runtime_error("Cannot read " + file.string() + ": it is not a regular file.");
    return ReadRegularFile(file, kMaxClientFileBytes);
}

SetupJournal::SetupJournal(fs::path folder) : m_folder(std::move(folder)) {}

SetupJournal SetupJournal::ForClient(std::string_view clientId) {
    return SetupJournal(DataHome() / "nimbrel" / "mail-setup" / std::string(clientId));
}

bool SetupJournal::Exists() const {
    std::error_code ec;
    return fs::exists(m_folder / kManifest, ec);
}

bool SetupJournal::Records(const fs::path& file) const {
    try {
        const fs::path path = Resolved(file);
        const std::vector<Entry> entries = Load();
        return std::any_of(entries.begin(), entries.end(), [&](const Entry& e) {
            return (e.Kind == "file" || e.Kind == "absent") && e.Path == path;
        });
    } catch (const std::exception&) {
        return false; // a damaged record or a link to nothing: not this file's
    }
}

std::vector<SetupJournal::Entry> SetupJournal::Load() const {
    std::vector<Entry> entries;
    if (!Exists())
        return entries;
    for (const std::string& line : SplitLines(ReadFileBytes(m_folder / kManifest))) {
        const std::size_t tab1 = line.find('\t');
        const std::size_t tab2 = line.find('\t', tab1 + 1);
        if (tab1 == std::string::npos || tab2 == std::string::npos)
            throw std::runtime_error("Damaged set-up record " + (m_folder / kManifest).string());
        // The path is everything after the second tab, which is unambiguous because Record refuses
        // names with tabs or line breaks.
        entries.push_back({line.substr(tab1 + 1, tab2 - tab1 - 1), line.substr(tab2 + 1),
                           static_cast<std::size_t>(std::stoul(line.substr(0, tab1)))});
    }
    return entries;
}

void SetupJournal::Save(const std::vector<Entry>& entries) const {
    std::string text;
    for (const Entry& e : entries)
        text += std::to_string(e.Index) + '\t' + e.Kind + '\t' + e.Path.string() + '\n';
    WriteWithMode(m_folder / kManifest, text, 0600);
}

// Returns the existing entry for a path unchanged, whatever kind is asked for: a file first
// recorded as absent stays absent in later set-ups, though it exists by then, so undo still knows
// that Nimbrel created it. The reference points into entries and is valid only until the next one
// is added.
SetupJournal::Entry& SetupJournal::Record(std::vector<Entry>& entries, const fs::path& path,
                                          std::string kind) {
    const std::string text = path.string();
    if (text.find_first_of("\t\n\r") != std::string::npos)
        throw std::runtime_error("Nimbrel cannot set up a file whose name holds a tab or line break: " +
                                 text);
    for (Entry& e : entries)
        if (e.Path == path)
            return e;
    // One above the highest number in use, so no two entries share their copies: after 0 and 1
    // comes 2.
    std::size_t next = 0;
    for (const Entry& e : entries)
        next = std::max(next, e.Index + 1);
    entries.push_back({std::move(kind), path, next});
    return entries.back();
}

// An entry's number and a suffix name its files, such as 2.orig. .orig holds the bytes before the
// first set-up, .new what the last one wrote, .edits the format's name and the single settings
// changed, and .touched is an empty marker that the file was changed between two set-ups.
fs::path SetupJournal::Copy(const Entry& e, const char* which) const {
    return m_folder / (std::to_string(e.Index) + which);
}

void SetupJournal::MakeRecordFolder() const {
    MakeFolders(MissingFolders(m_folder));
    fs::permissions(m_folder, fs::perms::owner_all, fs::perm_options::replace);
}

void SetupJournal::ReplaceFile(const fs::path& file, std::string_view bytes, FileKeeper* keeper,
                               const ConfigFormat* format) {
    if (keeper && keeper->Keeps(file))
        return ReplaceKept(file, bytes, *keeper, format);
    Settle();
    const fs::path target = Resolved(file);
    Change change{target, ReadClientFileIfPresent(target),     0600, std::string(bytes),
                  format, MissingFolders(target.parent_path())};
    if (change.Before)
        change.Mode = ModeOf(target);
    const Entry entry = Prepare(change);
    try {
        MakeFolders(change.CreatedFolders);
        WriteFileAtomic(target, bytes);
        SyncFolder(target.parent_path());
    } catch (...) {
        Drop(entry);
        RemoveEmptyFolders(change.CreatedFolders);
        throw;
    }
    Complete(entry, bytes);
}

void SetupJournal::ReplaceKept(const fs::path& file, std::string_view bytes, FileKeeper& keeper,
                               const ConfigFormat* format) {
    Settle();
    Change change{file, keeper.Read(file), 0600, std::string(bytes), format, {}};
    // The keeper writes the file itself; its rights are kept for an undo done
    // on the file while the keeper does not run.
    if (change.Before && IsThere(file))
        change.Mode = ModeOf(file);
    const Entry entry = Prepare(change);
    std::string written;
    try {
        written = keeper.Write(file, bytes);
    } catch (...) {
        Drop(entry);
        throw;
    }
    Complete(entry, written);
}

SetupJournal::Entry SetupJournal::Prepare(const Change& change) {
    const bool journalExisted = Exists();
    std::optional<Entry> saved;
    bool first = false;
    try {
        MakeRecordFolder();
        std::vector<Entry> entries = Load();
        for (const fs::path& folder : change.CreatedFolders)
            Record(entries, folder, "folder");
        const std::size_t count = entries.size();
        saved = Record(entries, change.Path, change.Before ? "file" : "absent");
        first = entries.size() != count;
        WritePending(*saved, change, first);
        Save(entries);
        SyncFolder(m_folder);
    } catch (...) {
        std::error_code ec;
        if (!journalExisted)
            fs::remove_all(m_folder, ec);
        else if (saved)
            RemoveRecordFiles(*saved, first);
        throw;
    }
    return *saved;
}

void SetupJournal::WritePending(const Entry& e, const Change& change, bool first) const {
    // Nimbrel's own settings in the file before any record of them are
    // what a lost set-up left: never the user's to be put back.
    const std::optional<std::string> before =
        change.Format && change.Before ? WithoutOurs(*change.Format, *change.Before) : change.Before;
    if (first && before)
        WriteWithMode(Copy(e, kOriginal), *before, change.Mode);
    // Changed by someone else since the last set-up: its bytes from
    // before no longer hold what the file should go back to.
    if (!first &&
        (!IsThere(Copy(e, kWritten)) || change.Before.value_or("") != ReadFileBytes(Copy(e, kWritten))))
        WriteWithMode(Copy(e, kPendingTouched), "", 0600);
    if (change.Format) {
        std::vector<SettingEdit> edits;
        if (!first && IsThere(Copy(e, kEdits)))
            edits = ParseEditsText(ReadFileBytes(Copy(e, kEdits))).second;
        RecordEdits(*change.Format, before.value_or(""), change.Written, edits);
        WriteWithMode(Copy(e, kPendingEdits), EditsText(change.Format->Name(), edits), 0600);
    }
    WriteWithMode(Copy(e, kPending), change.Written, 0600);
}

void SetupJournal::RemoveRecordFiles(const Entry& e, bool withOriginal) const {
    std::error_code ec;
    for (const char* which : {kPendingEdits, kPendingTouched, kPending})
        fs::remove(Copy(e, which), ec);
    if (withOriginal)
        fs::remove(Copy(e, kOriginal), ec);
}

void SetupJournal::Complete(const Entry& e, std::string_view written) const {
    // A keeper may have written the file in its own form.
    if (written != ReadFileBytes(Copy(e, kPending)))
        WriteWithMode(Copy(e, kPending), written, 0600);
    Commit(e);
    SyncFolder(m_folder);
}

// In this order, so a commit cut short is done again in full: the pending
// bytes go last, and while they are there the change is still pending.
void SetupJournal::Commit(const Entry& e) const {
    if (IsThere(Copy(e, kPendingEdits)))
        fs::rename(Copy(e, kPendingEdits), Copy(e, kEdits));
    if (IsThere(Copy(e, kPendingTouched)))
        fs::rename(Copy(e, kPendingTouched), Copy(e, kTouched));
    fs::rename(Copy(e, kPending), Copy(e, kWritten));
}

void SetupJournal::Drop(const Entry& e) {
    const bool earlier = IsThere(Copy(e, kWritten));
    RemoveRecordFiles(e, !earlier);
    if (earlier)
        return; // an earlier set-up of the file stays recorded
    std::vector<Entry> entries = Load();
    std::erase_if(entries, [&](const Entry& other) { return other.Index == e.Index; });
    const bool anyChange = std::any_of(entries.begin(), entries.end(),
                                       [](const Entry& other) { return other.Kind != "folder"; });
    if (!anyChange) {
        // Only the folders made for the change are left: they go when empty.
        std::vector<fs::path> folders;
        for (const Entry& other : entries)
            folders.push_back(other.Path);
        RemoveEmptyFolders(folders);
        fs::remove_all(m_folder);
        SyncFolder(m_folder.parent_path());
        return;
    }
    Save(entries);
    SyncFolder(m_folder);
}

void SetupJournal::Settle() {
    for (const Entry& e : Load())
        if ((e.Kind == "file" || e.Kind == "absent") && IsThere(Copy(e, kPending)))
            SettleEntry(e);
}

// A change cut short: the file tells whether it was written.
void SetupJournal::SettleEntry(const Entry& e) {
    std::optional<std::string> current;
    try {
        current = ReadClientFileIfPresent(e.Path);
    } catch (const std::exception&) {
        current = std::string(); // cannot be told: kept, as if changed since
    }
    const std::string pending = ReadFileBytes(Copy(e, kPending));
    std::optional<std::string> previous;
    if (IsThere(Copy(e, kWritten)))
        previous = ReadFileBytes(Copy(e, kWritten));
    else if (e.Kind == "file")
        previous = ReadFileBytes(Copy(e, kOriginal));
    if (current == pending)
        return Commit(e);
    if (current == previous)
        return Drop(e);
    // Written, then changed by the client or the user: undo takes out only
    // the settings still as Nimbrel set them.
    WriteWithMode(Copy(e, kPendingTouched), "", 0600);
    Commit(e);
    SyncFolder(m_folder);
}

void SetupJournal::MakeLink(const fs::path& link, const fs::path& target) {
    Settle();
    const std::vector<fs::path> created = MissingFolders(link.parent_path());
    const bool journalExisted = Exists();
    MakeRecordFolder();
    std::vector<Entry> entries = Load();
    const std::size_t count = entries.size();
    for (const fs::path& folder : created)
        Record(entries, folder, "folder");
    Record(entries, link, "link");
    const bool added = entries.size() != count;
    Save(entries);
    SyncFolder(m_folder);
    try {
        std::error_code ec;
        if (fs::is_symlink(link, ec) && fs::read_symlink(link) != target)
            fs::remove(link); // an earlier set-up's link to another folder
        if (!fs::is_symlink(link, ec)) {
            MakeFolders(created);
            fs::create_symlink(target, link);
        }
        SyncFolder(link.parent_path());
    } catch (...) {
        std::error_code ec;
        RemoveEmptyFolders(created);
        if (!journalExisted) {
            fs::remove_all(m_folder, ec);
        } else if (added) {
            entries.resize(count);
            Save(entries);
        }
        throw;
    }
}

} // namespace nimbrel
