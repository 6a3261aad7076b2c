// Undo and the status of what SetupJournal recorded.
#include <stdexcept>

#include "mailclients/ConfigFormat.h"
#include "mailclients/SetupJournal.h"
#include "mailclients/SetupJournalFiles.h"
#include "platform/TextFile.h"

namespace nimbrel {
namespace fs = std::filesystem;
using namespace setup_journal;

namespace {

bool OnlyBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

bool IsThere(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

const ConfigFormat& FormatNamed(const std::string& name) {
    const ConfigFormat* format = FindConfigFormat(name);
    if (!format)
        throw std::runtime_error("Damaged set-up record: unknown format " + name);
    return *format;
}

} // namespace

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
    const bool untouched = *current == ReadFileBytes(Copy(e, kWritten)) && !IsThere(Copy(e, kTouched));
    if (untouched && e.Kind == "absent")
        return remove();
    if (untouched) {
        const fs::path orig = Copy(e, kOriginal);
        std::string bytes = ReadFileBytes(orig);
        // A record made after a set-up cut short may hold Nimbrel's own
        // settings as the original: they go too.
        if (IsThere(Copy(e, kEdits)))
            bytes = WithoutOurs(FormatNamed(ParseEditsText(ReadFileBytes(Copy(e, kEdits))).first), bytes);
        write(bytes);
        if (!kept)
            ::chmod(e.Path.c_str(), ModeOf(orig));
        return "Restored " + name + " as it was before.";
    }
    return UndoChangedFile(e, *current, remove, write);
}

std::string SetupJournal::UndoChangedFile(const Entry& e, const std::string& current,
                                          const std::function<std::string()>& remove,
                                          const std::function<void(const std::string&)>& write) const {
    const std::string name = e.Path.string();
    if (!IsThere(Copy(e, kEdits))) {
        // A file wholly Nimbrel's, such as Evolution's signature source.
        if (e.Kind == "absent")
            return remove();
        return name + " was changed after Nimbrel set it up and is left as it is.";
    }
    const auto [formatName, edits] = ParseEditsText(ReadFileBytes(Copy(e, kEdits)));
    const Reverted reverted = RevertEdits(FormatNamed(formatName), current, edits);
    std::string text;
    if (e.Kind == "absent" && OnlyBlank(reverted.Text))
        text = remove();
    else if (reverted.Text != current) {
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
    std::string done = UndoFile(e, keeper);
    // The file as it was must be on the disk before its record goes.
    if (!(keeper && keeper->Keeps(e.Path)) && fs::is_directory(e.Path.parent_path(), ec))
        SyncFolder(e.Path.parent_path());
    return done;
}

std::vector<std::string> SetupJournal::Undo(FileKeeper* keeper) {
    Settle();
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
    SyncFolder(m_folder.parent_path());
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

bool SetupJournal::StillHoldsAs(const Entry& e, const std::string& current, const char* written,
                                const char* edits) const {
    if (!IsThere(Copy(e, edits)))
        return e.Kind == "absent" ||
               (IsThere(Copy(e, written)) && current == ReadFileBytes(Copy(e, written)));
    const auto [formatName, recorded] = ParseEditsText(ReadFileBytes(Copy(e, edits)));
    const ConfigFormat* format = FindConfigFormat(formatName);
    return format && HoldsEdits(*format, current, recorded);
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
        // A change cut short counts when the file holds it; it is settled
        // by the next set-up or undo.
        if (IsThere(Copy(e, kPending)) &&
            StillHoldsAs(e, *current, kPending, IsThere(Copy(e, kPendingEdits)) ? kPendingEdits : kEdits))
            return true;
        return IsThere(Copy(e, kWritten)) && StillHoldsAs(e, *current, kWritten, kEdits);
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
