#include "mailclients/EvolutionSetup.h"

#include <algorithm>

#include "mailclients/ConfigLines.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

namespace nimbrel {
namespace fs = std::filesystem;

namespace {

bool IsIdentitySource(const fs::path& file) {
    try {
        return file.extension() == ".source" && ConfigLines(ReadFileBytes(file)).FindSection("Mail Identity");
    } catch (const std::exception&) {
        return false; // unreadable: not ours to change
    }
}

std::vector<fs::path> IdentityFiles(const fs::path& sources) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(sources, ec))
        if (entry.is_regular_file(ec) && IsIdentitySource(entry.path()))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::string Apply(SetupJournal& journal, const fs::path& sources, const SignatureTarget& target, bool all) {
    const auto identities = IdentityFiles(sources);
    if (identities.empty())
        throw NoAccountError(sources.string() + " holds no mail identity");
    const fs::path signatures = sources.parent_path() / "signatures";
    journal.ReplaceFile(sources / (std::string(kEvolutionSignatureUid) + ".source"),
                        EvolutionSignatureSource(target.Html));
    journal.MakeLink(signatures / kEvolutionSignatureUid, target.DefaultFile);
    const std::size_t count = all ? identities.size() : 1;
    for (std::size_t i = 0; i < count; ++i)
        journal.ReplaceFile(identities[i], SetEvolutionIdentitySignature(ReadFileBytes(identities[i]),
                                                                         kEvolutionSignatureUid));
    return std::string(all ? "every identity" : "the identity " + identities.front().stem().string()) +
           " signs with \"Nimbrel weather\", which reads " + target.DefaultFile;
}

} // namespace

std::string EvolutionSignatureSource(bool html) {
    return std::string(
               "[Data Source]\nDisplayName=Nimbrel weather\nEnabled=true\nParent=\n\n[Mail Signature]\n"
               "MimeType=") +
           (html ? "text/html" : "text/plain") + "\n";
}

std::string SetEvolutionIdentitySignature(std::string_view source, std::string_view uid) {
    ConfigLines lines(source);
    const auto identity = lines.FindSection("Mail Identity");
    if (!identity)
        throw NoAccountError("the source holds no [Mail Identity] group");
    lines.Set(*identity, "SignatureUid", "=", uid);
    return lines.Text();
}

MailClientKind EvolutionClient() {
    MailClientKind kind;
    kind.Id = "evolution";
    kind.Name = "Evolution";
    // The source registry keeps the sources in memory and writes them back.
    kind.ProcessNames = {"evolution", "evolution-source-registry"};
    kind.Candidates = [] { return std::vector<fs::path>{ConfigHome() / "evolution" / "sources"}; };
    kind.Apply = Apply;
    return kind;
}

} // namespace nimbrel
