#include "mailclients/MuttSetup.h"

#include "mailclients/ConfigLines.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

namespace nimbrel {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBegin = "# >>> Nimbrel weather signature";
constexpr std::string_view kEnd = "# <<< Nimbrel weather signature";

std::string QuotedForMuttrc(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\' || c == '$' || c == '`')
            out += '\\';
        out += c;
    }
    return out + '"';
}

std::string Apply(std::string_view clientId, SetupJournal& journal, const fs::path& config,
                  const SignatureTarget& target) {
    std::error_code ec;
    const std::string text = fs::exists(config, ec) ? ReadFileBytes(config) : std::string();
    journal.ReplaceFile(config, SetMuttSignature(text, target.TextFile, clientId));
    return "signature set to " + target.TextFile + " in " + config.string() + " (for every account)";
}

MailClientKind MuttLike(std::string id, std::string name, std::vector<fs::path> (*candidates)()) {
    MailClientKind kind;
    kind.Id = id;
    kind.Name = std::move(name);
    kind.ProcessNames = {id};
    kind.Candidates = candidates;
    kind.Apply = [id](SetupJournal& journal, const fs::path& config, const SignatureTarget& target, bool) {
        return Apply(id, journal, config, target);
    };
    kind.CreateWhenMissing = true;
    return kind;
}

std::vector<fs::path> MuttFiles() {
    const fs::path home = HomeFolder();
    return {home / ".muttrc", home / ".mutt" / "muttrc", ConfigHome() / "mutt" / "muttrc"};
}

std::vector<fs::path> NeoMuttFiles() {
    const fs::path home = HomeFolder();
    const fs::path config = ConfigHome();
    std::vector<fs::path> files;
    for (const fs::path& folder : {config / "neomutt", config / "mutt", home / ".neomutt", home / ".mutt"}) {
        files.push_back(folder / "neomuttrc");
        files.push_back(folder / "muttrc");
    }
    files.push_back(home / ".neomuttrc");
    files.push_back(home / ".muttrc");
    return files;
}

} // namespace

std::string SetMuttSignature(std::string_view muttrc, std::string_view signatureFile,
                             std::string_view clientId) {
    ConfigLines lines(muttrc);
    std::vector<std::string>& all = lines.Lines();
    const std::vector<std::string> block{
        std::string(kBegin) + ": nimbrel-cli import " + std::string(clientId) + " --undo takes it out",
        "set signature=" + QuotedForMuttrc(signatureFile), std::string(kEnd)};
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!all[i].starts_with(kBegin))
            continue;
        // A block ends before the next one begins: an unfinished block is
        // the user's text now, never the start of ours.
        std::size_t end = i + 1;
        while (end < all.size() && !all[end].starts_with(kEnd) && !all[end].starts_with(kBegin))
            ++end;
        if (end == all.size())
            break; // a new block goes at the end
        if (all[end].starts_with(kBegin))
            continue;
        all.erase(all.begin() + static_cast<std::ptrdiff_t>(i),
                  all.begin() + static_cast<std::ptrdiff_t>(end + 1));
        for (std::size_t k = block.size(); k-- > 0;)
            all.insert(all.begin() + static_cast<std::ptrdiff_t>(i), lines.WithLineEnd(block[k]));
        return lines.Text();
    }
    lines.Append(block);
    return lines.Text();
}

MailClientKind MuttClient() {
    return MuttLike("mutt", "mutt", MuttFiles);
}
MailClientKind NeoMuttClient() {
    return MuttLike("neomutt", "NeoMutt", NeoMuttFiles);
}

} // namespace nimbrel
