#include "mailclients/SetupJournal.h"

#include <stdexcept>
#include <sys/stat.h>

#include "mailclients/ConfigFormat.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

namespace nimbrel {
namespace fs = std::filesystem;

namespace {

constexpr const char* kManifest = "manifest";

void MakePrivateFolder(const fs::path& folder) {
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
}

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
    return st.st_mode & 07777;
}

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
    while (!folder.empty() && folder != folder.root_path() &&
           fs::symlink_status(folder, ec).type() == fs::file_type::not_found) {
        missing.insert(missing.begin(), folder);
        folder = folder.parent_path();
    }
    return missing;
}

void RemoveEmptyFolders(const std::vector<fs::path>& folders) {
    std::error_code ec;
    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
        fs::remove(*it, ec); // fails, as it should, on a folder that is not empty
}

bool OnlyBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

} // namespace

std::optional<std::string> ReadClientFileIfPresent(const fs::path& file) {
    std::error_code ec;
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

std::vector<SetupJournal::Entry> SetupJournal::Load() const {
    std::vector<Entry> entries;
    if (!Exists())
        return entries;
    for (const std::string& line : SplitLines(ReadFileBytes(m_folder / kManifest))) {
        const std::size_t tab1 = line.find('\t');
        const std::size_t tab2 = line.find('\t', tab1 + 1);
        if (tab1 == std::string::npos || tab2 == std::string::npos)
            throw std::runtime_error("Damaged set-up record " + (m_folder / kManifest).string());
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

SetupJournal::Entry& SetupJournal::Record(std::vector<Entry>& entries, const fs::path& path,
                                          std::string kind) {
    const std::string text = path.string();
    if (text.find_first_of("\t\n\r") != std::string::npos)
        throw std::runtime_error("Nimbrel cannot set up a file whose name holds a tab or line break: " +
                                 text);
    for (Entry& e : entries)
        if (e.Path == path)
            return e;
    std::size_t next = 0;
    for (const Entry& e : entries)
        next = std::max(next, e.Index + 1);
    entries.push_back({std::move(kind), path, next});
    return entries.back();
}

fs::path SetupJournal::Copy(const Entry& e, const char* which) const {
    return m_folder / (std::to_string(e.Index) + which);
}

void SetupJournal::ReplaceFile(const fs::path& file, std::string_view bytes, FileKeeper* keeper,
                               const ConfigFormat* format) {
    if (keeper && keeper->Keeps(file))
        return ReplaceKept(file, bytes, *keeper, format);
    const fs::path target = Resolved(file);
    Change change{target, ReadClientFileIfPresent(target),     0600, std::string(bytes),
                  format, MissingFolders(target.parent_path())};
    if (change.Before)
        change.Mode = ModeOf(target);
    // The file first, its record after: a set-up that fails leaves nothing
    // for undo to put back.
    try {
        fs::create_directories(target.parent_path());
        WriteFileAtomic(target, bytes);
    } catch (...) {
        RemoveEmptyFolders(change.CreatedFolders);
        throw;
    }
    try {
        Remember(change);
    } catch (...) {
        // No change without its record.
        std::error_code ec;
        if (change.Before)
            WriteFileAtomic(target, *change.Before);
        else
            fs::remove(target, ec);
        RemoveEmptyFolders(change.CreatedFolders);
        throw;
    }
}

void SetupJournal::ReplaceKept(const fs::path& file, std::string_view bytes, FileKeeper& keeper,
                               const ConfigFormat* format) {
    std::error_code ec;
    Change change{file, keeper.Read(file), 0600, {}, format, {}};
    // The keeper writes the file itself; its rights are kept for an undo done
    // on the file while the keeper does not run.
    if (change.Before && fs::exists(file, ec))
        change.Mode = ModeOf(file);
    change.Written = keeper.Write(file, bytes);
    try {
        Remember(change);
    } catch (...) {
        if (change.Before)
            keeper.Write(file, *change.Before);
        else
            keeper.Remove(file);
        throw;
    }
}

void SetupJournal::Remember(const Change& change) {
    const bool journalExisted = Exists();
    try {
        MakePrivateFolder(m_folder);
        std::vector<Entry> entries = Load();
        for (const fs::path& folder : change.CreatedFolders)
            Record(entries, folder, "folder");
        const std::size_t count = entries.size();
        const Entry saved = Record(entries, change.Path, change.Before ? "file" : "absent");
        const bool first = entries.size() != count;
        std::error_code ec;
        if (first && change.Before)
            WriteWithMode(Copy(saved, ".orig"), *change.Before, change.Mode);
        // Changed by someone else since the last set-up: its bytes from
        // before no longer hold what the file should go back to.
        if (!first && (!fs::exists(Copy(saved, ".new"), ec) ||
                       change.Before.value_or("") != ReadFileBytes(Copy(saved, ".new"))))
            WriteWithMode(Copy(saved, ".touched"), "", 0600);
        if (change.Format) {
            std::vector<SettingEdit> edits;
            if (!first && fs::exists(Copy(saved, ".edits"), ec))
                edits = ParseEditsText(ReadFileBytes(Copy(saved, ".edits"))).second;
            RecordEdits(*change.Format, change.Before.value_or(""), change.Written, edits);
            WriteWithMode(Copy(saved, ".edits"), EditsText(change.Format->Name(), edits), 0600);
        }
        WriteWithMode(Copy(saved, ".new"), change.Written, 0600);
        Save(entries);
    } catch (...) {
        std::error_code ec;
        if (!journalExisted)
            fs::remove_all(m_folder, ec);
        throw;
    }
}

void SetupJournal::MakeLink(const fs::path& link, const fs::path& target) {
    const std::vector<fs::path> created = MissingFolders(link.parent_path());
    std::error_code ec;
    if (fs::is_symlink(link, ec)) {
        if (fs::read_symlink(link) != target)
            fs::remove(link); // an earlier set-up's link to another folder
    }
    if (!fs::is_symlink(link, ec)) {
        fs::create_directories(link.parent_path());
        fs::create_symlink(target, link);
    }
    const bool journalExisted = Exists();
    try {
        MakePrivateFolder(m_folder);
        std::vector<Entry> entries = Load();
        for (const fs::path& folder : created)
            Record(entries, folder, "folder");
        Record(entries, link, "link");
        Save(entries);
    } catch (...) {
        if (!journalExisted)
            fs::remove_all(m_folder, ec);
        fs::remove(link, ec);
        RemoveEmptyFolders(created);
        throw;
    }
}

std::string SetupJournal::UndoFile(const Entry& e, FileKeeper* keeper) const {
    const bool kept = keeper && keeper->Keeps(e.Path);
    const std::optional<std::string> current = kept ? keeper->Read(e.Path) : ReadClientFileIfPresent(e.Path);
    const std::string name = e.Path.string();
    if (!current)
        return e.Kind == "file" ? name + " is gone; there was nothing to put back."
                                : name + " was already gone.";
    const auto remove = [&] {
        if (kept)
            keeper->Remove(e.Path);
        else
            fs::remove(e.Path);
        return "Removed " + name + ", which Nimbrel had created.";
    };
    const auto write = [&](const std::string& bytes) {
        if (kept)
            keeper->Write(e.Path, bytes);
        else
            WriteFileAtomic(e.Path, bytes);
    };
    std::error_code ec;
    const bool untouched = *current == ReadFileBytes(Copy(e, ".new")) && !fs::exists(Copy(e, ".touched"), ec);
    if (untouched && e.Kind == "absent")
        return remove();
    if (untouched) {
        const fs::path orig = Copy(e, ".orig");
        write(ReadFileBytes(orig));
        if (!kept)
            ::chmod(e.Path.c_str(), ModeOf(orig));
        return "Restored " + name + " as it was before.";
    }
    if (!fs::exists(Copy(e, ".edits"), ec)) {
        // A file wholly Nimbrel's, such as Evolution's signature source.
        if (e.Kind == "absent")
            return remove();
        return name + " was changed after Nimbrel set it up and is left as it is.";
    }
    const auto [formatName, edits] = ParseEditsText(ReadFileBytes(Copy(e, ".edits")));
    const ConfigFormat* format = FindConfigFormat(formatName);
    if (!format)
        throw std::runtime_error("Damaged set-up record: unknown format " + formatName);
    const Reverted reverted = RevertEdits(*format, *current, edits);
    std::string text;
    if (e.Kind == "absent" && OnlyBlank(reverted.Text))
        text = remove();
    else if (reverted.Text != *current) {
        write(reverted.Text);
        text = "Took Nimbrel's settings out of " + name + "; everything else in it stays as it is.";
    }
    for (const std::string& left : reverted.Left)
        text += (text.empty() ? "" : "\n") + left + " in " + name +
                " was changed after Nimbrel set it up and is left as it is.";
    return text.empty() ? name + " holds none of Nimbrel's settings any more." : text;
}

std::string SetupJournal::UndoEntry(const Entry& e, FileKeeper* keeper) const {
    std::error_code ec;
    if (e.Kind == "folder") {
        if (fs::is_directory(e.Path, ec) && fs::is_empty(e.Path, ec) && fs::remove(e.Path, ec))
            return "Removed the empty folder " + e.Path.string() + ", which Nimbrel had created.";
        return {};
    }
    if (e.Kind == "link") {
        if (!fs::is_symlink(e.Path, ec))
            return fs::exists(e.Path, ec) ? e.Path.string() + " is no longer Nimbrel's link; left as it is."
                                          : e.Path.string() + " was already gone.";
        fs::remove(e.Path);
        return "Removed the link " + e.Path.string() + ".";
    }
    return UndoFile(e, keeper);
}

std::vector<std::string> SetupJournal::Undo(FileKeeper* keeper) {
    std::vector<std::string> report;
    // Later changes first, so a file changed twice ends as it first was and
    // a folder is emptied before it is looked at.
    std::vector<Entry> entries = Load();
    while (!entries.empty()) {
        try {
            std::string line = UndoEntry(entries.back(), keeper);
            if (!line.empty())
                report.push_back(std::move(line));
        } catch (...) {
            Save(entries); // what is not undone yet stays for the next undo
            throw;
        }
        entries.pop_back();
    }
    fs::remove_all(m_folder);
    return report;
}

std::vector<std::string> SetupJournal::Describe() const {
    std::vector<std::string> lines;
    for (const Entry& e : Load()) {
        const std::string path = e.Path.string();
        if (e.Kind == "file")
            lines.push_back("Nimbrel's settings in " + path + " (the values they replaced are put back)");
        else if (e.Kind == "absent")
            lines.push_back(path + ", which Nimbrel created");
        else if (e.Kind == "link")
            lines.push_back("the link " + path);
        else if (e.Kind == "folder")
            lines.push_back("the folder " + path + ", once it is empty");
    }
    return lines;
}

bool SetupJournal::StillHolds(const Entry& e) const {
    std::error_code ec;
    if (e.Kind == "link")
        return fs::is_symlink(e.Path, ec);
    if (e.Kind == "folder")
        return false;
    try {
        const auto current = ReadClientFileIfPresent(e.Path);
        if (!current)
            return false;
        if (!fs::exists(Copy(e, ".edits"), ec))
            return e.Kind == "absent" || *current == ReadFileBytes(Copy(e, ".new"));
        const auto [formatName, edits] = ParseEditsText(ReadFileBytes(Copy(e, ".edits")));
        const ConfigFormat* format = FindConfigFormat(formatName);
        return format && HoldsEdits(*format, *current, edits);
    } catch (const std::exception&) {
        return false; // unreadable now: nothing of ours can be told in it
    }
}

bool SetupJournal::HoldsOurSettings() const {
    if (!Exists())
        return false;
    try {
        for (const Entry& e : Load())
            if (StillHolds(e))
                return true;
    } catch (const std::exception&) {
        return true; // a damaged record: undo says what it is
    }
    return false;
}

} // namespace nimbrel
