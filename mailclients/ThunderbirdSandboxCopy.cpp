/*
 * Keeps a copy of a signature file in Thunderbird profile folders and rewrites preference lines to
 * name it. PointAtProfileCopy only transforms lines in memory, while KeepProfileCopy records a
 * copy and makes it at once. RefreshThunderbirdSignatureCopies later replays those records, so the
 * record file is the state the two share. The preference lines and the copy's path both take their
 * file name from SandboxCopyName and must keep doing so.
 */
#include "mailclients/ThunderbirdSandboxCopy.h"

#include <string_view>

#include "platform/Paths.h"
#include "platform/TextFile.h"

namespace nimbrel {
namespace fs = std::filesystem;

namespace {

// The closing quote belongs to the search text: without it, this would also match the sig_file-rel
// line.
constexpr std::string_view kSigFileText = R"(user_pref("mail.identity.id1.sig_file",)";
constexpr std::string_view kSigFileRelText = R"(user_pref("mail.identity.id1.sig_file-rel",)";

fs::path RecordFile() {
    return DataHome() / "nimbrel" / "mail-setup" / "thunderbird-copies";
}

struct CopyRecord {
    std::string DefaultSignature; // file name in the signature folder
    fs::path Destination;
};

// Each line splits at its first tab; a line without one is skipped. No record file means no copies
// yet, not an error.
std::vector<CopyRecord> LoadRecords() {
    std::vector<CopyRecord> records;
    std::error_code ec;
    if (!fs::exists(RecordFile(), ec))
        return records;
    for (const std::string& line : SplitLines(ReadFileBytes(RecordFile()))) {
        const std::size_t tab = line.find('\t');
        if (tab != std::string::npos)
            records.push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
    return records;
}

// Profile paths are plain file-system paths; only characters the string
// syntax needs escaped can occur.
std::string PrefsString(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out;
}

// When the source is missing, a copy already at the destination stays as it is.
void CopyIfPresent(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (fs::is_regular_file(from, ec))
        CopyFileAtomic(from, to);
}

} // namespace

// "Work.htm" gives "nimbrel-signature.htm"; a name without an extension gives "nimbrel-signature".
std::string SandboxCopyName(const std::string& defaultSignature) {
    return "nimbrel-signature" + fs::path(defaultSignature).extension().string();
}

std::vector<std::string> PointAtProfileCopy(const std::vector<std::string>& prefsLines,
                                            const fs::path& profileFolder,
                                            const std::string& defaultSignature) {
    const std::string name = SandboxCopyName(defaultSignature);
    std::vector<std::string> out;
    for (const std::string& line : prefsLines) {
        // The old relative line goes because a new one is written beside the sig_file line below.
        if (line.find(kSigFileRelText) != std::string::npos)
            continue;
        if (line.find(kSigFileText) == std::string::npos) {
            out.push_back(line);
            continue;
        }
        out.push_back(std::string(kSigFileText) + " \"" + PrefsString((profileFolder / name).string()) +
                      "\");");
        out.push_back(std::string(kSigFileRelText) + " \"[ProfD]" + PrefsString(name) + "\");");
    }
    return out;
}

void KeepProfileCopy(const std::string& sigFolder, const std::string& defaultSignature,
                     const fs::path& profileFolder) {
    const fs::path destination = profileFolder / SandboxCopyName(defaultSignature);
    // Tabs and line breaks separate the fields and records of the record file, so such a path
    // could not be read back. The check comes before anything is written.
    if (destination.string().find_first_of("\t\r\n") != std::string::npos)
        throw std::runtime_error("Cannot keep a signature copy in " + profileFolder.string());
    std::string text;
    // Leaves out this profile's earlier record, so a default that changes from .htm to .txt
    // replaces its record instead of adding a second.
    for (const CopyRecord& r : LoadRecords())
        if (r.Destination.parent_path() != profileFolder)
            text += r.DefaultSignature + '\t' + r.Destination.string() + '\n';
    text += defaultSignature + '\t' + destination.string() + '\n';
    fs::create_directories(RecordFile().parent_path());
    WriteFileAtomic(RecordFile(), text);
    // The record is already written here, so a signature that does not exist yet is picked up by a
    // later refresh. The folder and name are joined as plain text: sigFolder must end with its
    // slash.
    CopyIfPresent(sigFolder + defaultSignature, destination);
}

std::vector<std::string> RefreshThunderbirdSignatureCopies(const Options& settings) {
    std::vector<std::string> failures;
    for (const CopyRecord& r : LoadRecords()) {
        std::error_code ec;
        if (!fs::is_directory(r.Destination.parent_path(), ec))
            continue;
        // A failure is collected per copy, so the remaining profiles still get theirs.
        try {
            CopyIfPresent(settings.SigFolder + r.DefaultSignature, r.Destination);
        } catch (const std::exception& e) {
            failures.push_back(e.what());
        }
    }
    return failures;
}

} // namespace nimbrel
