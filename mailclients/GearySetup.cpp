/*
 * Makes Geary sign with a link at ~/.signature and switches the signature on in its account files.
 * The client's Apply hands the folder to the local Apply, which collects the account files, checks
 * that the link's place is free, rewrites each chosen file and makes the link last. Every change
 * goes through the journal, so the plain journal undo can take it back.
 */
#include "mailclients/GearySetup.h"

#include <algorithm>

#include "mailclients/ConfigFormat.h"
#include "mailclients/ConfigLines.h"
#include "mailclients/MailProgramTypes.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

namespace nimbrel {
namespace fs = std::filesystem;

namespace {

// A folder that cannot be opened gives an empty list, which Apply reports as NoAccountError. A
// geary.ini that is a link to nothing is still listed, as symlink_status does not follow it.
std::vector<fs::path> AccountFiles(const fs::path& gearyFolder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(gearyFolder, ec))
        if (entry.is_directory(ec) &&
            fs::symlink_status(entry.path() / "geary.ini", ec).type() != fs::file_type::not_found)
            files.push_back(entry.path() / "geary.ini");
    // Directory order is unspecified; sorting makes the "first" account the same at each run.
    std::sort(files.begin(), files.end());
    return files;
}

// Only the target's file name is compared, so a link into a former signature folder still counts
// as ours. Links are tested first because exists() follows them and would call a dangling one
// free.
bool OursOrFree(const fs::path& link) {
    std::error_code ec;
    if (fs::is_symlink(link, ec))
        return fs::read_symlink(link, ec).filename() == kDefaultTextSignature;
    return !fs::exists(link, ec);
}

std::string Apply(SetupJournal& journal, const fs::path& folder, const SignatureTarget& target, bool all) {
    const auto files = AccountFiles(folder);
    if (files.empty())
        throw NoAccountError(folder.string() + " holds no account folder with a geary.ini");
    const fs::path link = HomeFolder() / ".signature";
    // Checked before the first ReplaceFile, so that a refusal leaves the account files as they
    // were.
    if (!OursOrFree(link))
        throw std::runtime_error(link.string() +
                                 " exists and is not Nimbrel's: Geary would sign with it. Move it "
                                 "away, then set up again.");
    const std::size_t count = all ? files.size() : 1;
    for (std::size_t i = 0; i < count; ++i)
        journal.ReplaceFile(files[i], SetGearySignature(ReadClientFile(files[i])), nullptr, &IniFormat());
    journal.MakeLink(link, target.TextFile);
    return std::string(all ? "every account"
                           : "the account " + files.front().parent_path().filename().string()) +
           " signs with " + link.string() + ", a link to " + target.TextFile;
}

} // namespace

std::string SetGearySignature(std::string_view gearyIni) {
    ConfigLines lines(gearyIni);
    const auto account = lines.FindSection("Account");
    if (!account)
        throw NoAccountError("geary.ini holds no [Account] group");
    lines.Set(*account, "signature", "=", "");
    // The section is looked up again because the first Set may have added a line: an End of 3
    // would then be 4, and the old Section would miss the last line.
    lines.Set(*lines.FindSection("Account"), "use_signature", "=", "true");
    return lines.Text();
}

MailClientKind GearyClient() {
    MailClientKind kind;
    kind.Candidates = [] { return std::vector<fs::path>{ConfigHome() / "geary"}; };
    kind.Apply = [](SetupJournal& journal, const fs::path& folder, const SignatureTarget& target, bool all,
                    const SystemState&) { return Apply(journal, folder, target, all); };
    return kind;
}

} // namespace nimbrel
