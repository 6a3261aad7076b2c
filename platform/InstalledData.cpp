/*
 * Compares an installed data folder with the user's copy and brings the copy up to date at start.
 * The walk over the installed tree changes nothing on disk: it collects the needed copies and
 * notes newly seeded names in the record. Only when the listing has succeeded are the files
 * written, and the record is saved last. A failure on the way throws before the record is saved,
 * so the next start tries the same names again.
 */
#include "platform/InstalledData.h"

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/TextFile.h"

namespace nimbrel {
namespace fs = std::filesystem;

namespace {

// Files the user edits: seeded once, then theirs.
bool IsUsersOwn(const fs::path& relative) {
    // The first path component decides, so "templates/a/b.png" is the user's own; "cookies.txt"
    // counts only at the top level, since the whole relative path is compared.
    const std::string first = relative.begin()->string();
    return first == "templates" || relative == "cookies.txt";
}

std::set<std::string> ReadRecord(const fs::path& file) {
    std::error_code ec;
    if (!fs::exists(file, ec))
        return {};
    const std::vector<std::string> lines = SplitLines(ReadFileBytes(file));
    return {lines.begin(), lines.end()};
}

std::string JoinRecord(const std::set<std::string>& record) {
    std::string text;
    for (const std::string& name : record)
        text += name + '\n';
    return text;
}

// A missing target makes file_size fail, which counts as different, so new files get copied
// through the same test as changed ones.
bool SameSizeAndTime(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    const auto sizeA = fs::file_size(a, ec);
    if (ec)
        return false;
    const auto sizeB = fs::file_size(b, ec);
    if (ec || sizeA != sizeB)
        return false;
    const auto timeA = fs::last_write_time(a, ec);
    if (ec)
        return false;
    const auto timeB = fs::last_write_time(b, ec);
    return !ec && timeA == timeB;
}

struct Copy {
    fs::path From;
    fs::path To;
};

// The copies are written as one batch; a program file takes its source's
// time, so the next start sees it as current.
void CopyAll(const std::vector<Copy>& copies) {
    std::vector<PendingFile> files;
    files.reserve(copies.size());
    for (const Copy& c : copies) {
        fs::create_directories(c.To.parent_path());
        files.push_back({c.To, ReadFileBytes(c.From)});
    }
    const std::vector<bool> replaced = ReplaceFilesAtomic(files);
    for (std::size_t i = 0; i < copies.size(); ++i) {
        if (!replaced[i])
            throw std::runtime_error("Cannot copy " + copies[i].From.string() + " to " +
                                     copies[i].To.string());
        std::error_code ec;
        // Without the source's time the target would carry the time of copying and be copied again
        // at the next start.
        fs::last_write_time(copies[i].To, fs::last_write_time(copies[i].From), ec);
    }
}

} // namespace

void SyncInstalledData(const fs::path& installed, const fs::path& user) {
    std::error_code ec;
    if (!fs::is_directory(installed, ec))
        return;
    const fs::path recordFile = user / kSeededRecordName;
    std::set<std::string> record = ReadRecord(recordFile);
    bool recordChanged = false;
    std::vector<Copy> copies;
    for (auto it = fs::recursive_directory_iterator(installed, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code kindError;
        if (!it->is_regular_file(kindError))
            continue;
        const fs::path relative = it->path().lexically_relative(installed);
        const fs::path target = user / relative;
        if (!IsUsersOwn(relative)) {
            if (!SameSizeAndTime(it->path(), target))
                copies.push_back({it->path(), target});
            continue;
        }
        // insert reports false for a name already in the record; such a file is left alone even
        // when the user has deleted it.
        if (!record.insert(relative.generic_string()).second)
            continue;
        recordChanged = true;
        std::error_code missing;
        // symlink_status doesn't follow links, so even a dangling link counts as the user's file
        // and is kept.
        if (!fs::exists(fs::symlink_status(target, missing)))
            copies.push_back({it->path(), target});
    }
    if (ec)
        throw std::runtime_error("Cannot list " + installed.string() + ": " + ec.message());
    CopyAll(copies);
    if (recordChanged)
        WriteFileAtomic(recordFile, JoinRecord(record));
}

} // namespace nimbrel
