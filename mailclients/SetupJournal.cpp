#include "mailclients/SetupJournal.h"

#include <stdexcept>
#include <sys/stat.h>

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

fs::path Resolved(const fs::path& file) {
    std::error_code ec;
    return fs::is_symlink(file, ec) ? fs::canonical(file) : file;
}

} // namespace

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

void SetupJournal::ReplaceFile(const fs::path& file, std::string_view bytes, FileKeeper* keeper) {
    if (keeper && keeper->Keeps(file))
        return ReplaceKept(file, bytes, *keeper);
    const fs::path target = Resolved(file);
    MakePrivateFolder(m_folder);
    std::vector<Entry> entries = Load();
    std::error_code ec;
    const bool existed = fs::exists(target, ec);
    const std::size_t before = entries.size();
    Entry& entry = Record(entries, target, existed ? "file" : "absent");
    const Entry saved = entry;
    if (entries.size() != before && existed)
        WriteWithMode(Copy(saved, ".orig"), ReadFileBytes(target), ModeOf(target));
    WriteWithMode(Copy(saved, ".new"), bytes, 0600);
    Save(entries);
    if (!existed)
        fs::create_directories(target.parent_path());
    WriteFileAtomic(target, bytes);
}

void SetupJournal::ReplaceKept(const fs::path& file, std::string_view bytes, FileKeeper& keeper) {
    MakePrivateFolder(m_folder);
    std::vector<Entry> entries = Load();
    const std::optional<std::string> before = keeper.Read(file);
    const std::size_t count = entries.size();
    const Entry saved = Record(entries, file, before ? "file" : "absent");
    std::error_code ec;
    // The keeper writes the file itself; its rights are kept for an undo done
    // on the file while the keeper does not run.
    if (entries.size() != count && before)
        WriteWithMode(Copy(saved, ".orig"), *before, fs::exists(file, ec) ? ModeOf(file) : 0600);
    WriteWithMode(Copy(saved, ".new"), bytes, 0600);
    Save(entries);
    const std::string kept = keeper.Write(file, bytes);
    if (kept != bytes)
        WriteWithMode(Copy(saved, ".new"), kept, 0600);
}

void SetupJournal::MakeLink(const fs::path& link, const fs::path& target) {
    MakePrivateFolder(m_folder);
    std::vector<Entry> entries = Load();
    Record(entries, link, "link");
    Save(entries);
    std::error_code ec;
    if (fs::is_symlink(link, ec)) {
        if (fs::read_symlink(link) == target)
            return;
        fs::remove(link); // an earlier set-up's link to another folder
    }
    fs::create_directories(link.parent_path());
    fs::create_symlink(target, link);
}

std::string SetupJournal::UndoKept(const Entry& e, bool& kept, FileKeeper& keeper) const {
    const std::optional<std::string> current = keeper.Read(e.Path);
    kept = current ? *current != ReadFileBytes(Copy(e, ".new")) : e.Kind == "file";
    if (kept)
        return e.Path.string() + " was changed after Nimbrel set it up and is left as it is." +
               (e.Kind == "file" ? " Its copy from before is " + Copy(e, ".orig").string() + "." : "");
    if (e.Kind == "absent") {
        if (current)
            keeper.Remove(e.Path);
        return "Removed " + e.Path.string() + ", which Nimbrel had created.";
    }
    keeper.Write(e.Path, ReadFileBytes(Copy(e, ".orig")));
    return "Restored " + e.Path.string() + " as it was before.";
}

std::string SetupJournal::UndoEntry(const Entry& e, bool& kept, FileKeeper* keeper) const {
    std::error_code ec;
    kept = false;
    if (keeper && e.Kind != "link" && keeper->Keeps(e.Path))
        return UndoKept(e, kept, *keeper);
    if (e.Kind == "link") {
        if (!fs::is_symlink(e.Path, ec)) {
            kept = fs::exists(e.Path, ec);
            return kept ? e.Path.string() + " is no longer Nimbrel's link; left as it is."
                        : e.Path.string() + " was already gone.";
        }
        fs::remove(e.Path);
        return "Removed the link " + e.Path.string() + ".";
    }
    const bool present = fs::exists(e.Path, ec);
    const bool changed = present ? ReadFileBytes(e.Path) != ReadFileBytes(Copy(e, ".new")) : e.Kind == "file";
    if (changed) {
        kept = true;
        std::string text = e.Path.string() + " was changed after Nimbrel set it up and is left as it is.";
        if (e.Kind == "file")
            text += " Its copy from before is " + Copy(e, ".orig").string() + ".";
        return text;
    }
    if (e.Kind == "absent") {
        if (present)
            fs::remove(e.Path);
        return "Removed " + e.Path.string() + ", which Nimbrel had created.";
    }
    const fs::path orig = Copy(e, ".orig");
    WriteFileAtomic(e.Path, ReadFileBytes(orig));
    ::chmod(e.Path.c_str(), ModeOf(orig));
    return "Restored " + e.Path.string() + " as it was before.";
}

std::vector<std::string> SetupJournal::Undo(FileKeeper* keeper) {
    std::vector<std::string> report;
    std::vector<Entry> left;
    // Later changes first, so a file changed twice ends as it first was.
    std::vector<Entry> entries = Load();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        bool kept = false;
        report.push_back(UndoEntry(*it, kept, keeper));
        if (kept)
            left.push_back(*it);
    }
    if (left.empty())
        fs::remove_all(m_folder);
    else
        Save(left);
    return report;
}

} // namespace nimbrel
