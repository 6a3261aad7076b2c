#include "platform/InstalledData.h"

#include <exception>
#include <optional>
#include <set>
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

// Nothing when the record exists but cannot be read: then no file of the
// user's is seeded, as one the user deleted might come back.
std::optional<std::set<std::string>> ReadRecord(const fs::path& file, std::vector<std::string>& problems) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(file, ec)))
        return std::set<std::string>{};
    try {
        const std::vector<std::string> lines = SplitLines(ReadRegularFile(file, kMaxProgramFileBytes));
        return std::set<std::string>(lines.begin(), lines.end());
    } catch (const std::exception& error) {
        problems.push_back(std::string(error.what()) + " (no new templates this time)");
        return std::nullopt;
    }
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
    std::string Recorded; // a file of the user's: its name in the record
};

// A program file takes its source's time, so the next start sees it as
// current. Answers why the copy could not be made, or nothing.
std::optional<std::string> CopyOne(const Copy& c) {
    try {
        fs::create_directories(c.To.parent_path());
        WriteFileAtomic(c.To, ReadRegularFile(c.From, kMaxProgramFileBytes));
    } catch (const std::exception& error) {
        return std::string(error.what()) + " (" + c.To.string() + " stays as it was)";
    }
    std::error_code ec;
    const fs::file_time_type written = fs::last_write_time(c.From, ec);
    if (!ec)
        fs::last_write_time(c.To, written, ec);
    return std::nullopt;
}

} // namespace

std::vector<std::string> SyncInstalledData(const fs::path& installed, const fs::path& user) {
    std::vector<std::string> problems;
    std::error_code ec;
    if (!fs::is_directory(installed, ec))
        return problems;
    const fs::path recordFile = user / kSeededRecordName;
    std::optional<std::set<std::string>> record = ReadRecord(recordFile, problems);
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
                copies.push_back({it->path(), target, {}});
            continue;
        }
        if (!record || !record->insert(relative.generic_string()).second)
            continue;
        recordChanged = true;
        std::error_code missing;
        if (!fs::exists(fs::symlink_status(target, missing)))
            copies.push_back({it->path(), target, relative.generic_string()});
    }
    if (ec)
        problems.push_back("Cannot list " + installed.string() + ": " + ec.message());
    for (const Copy& c : copies) {
        if (std::optional<std::string> problem = CopyOne(c)) {
            problems.push_back(std::move(*problem));
            // Not seeded after all: the next start tries again.
            if (!c.Recorded.empty())
                record->erase(c.Recorded);
        }
    }
    if (recordChanged) {
        try {
            WriteFileAtomic(recordFile, JoinRecord(*record));
        } catch (const std::exception& error) {
            problems.push_back(error.what());
        }
    }
    return problems;
}

} // namespace nimbrel
