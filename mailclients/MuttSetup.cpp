#include "mailclients/MuttSetup.h"

#include <regex>
#include <set>

#include "mailclients/ConfigFormat.h"
#include "mailclients/ConfigLines.h"
#include "mailclients/MuttBlock.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

namespace nimbrel {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBegin = kMuttBlockBegin;
constexpr std::string_view kEnd = kMuttBlockEnd;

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
    const std::string text = ReadClientFileIfPresent(config).value_or("");
    journal.ReplaceFile(config, SetMuttSignature(text, target.TextFile, clientId), nullptr, &MuttrcFormat());
    return "signature set to " + target.TextFile + " in " + config.string() + " (for every account)";
}

// A "source" line's file, where it names one plainly: a command or a
// variable in it is not run or expanded here.
std::optional<fs::path> SourcedFile(std::string_view argument, const fs::path& from) {
    std::string path(argument);
    if (path.size() >= 2 && (path.front() == '"' || path.front() == '\'') && path.back() == path.front())
        path = path.substr(1, path.size() - 2);
    if (path.empty() || path.find_first_of("`$|") != std::string::npos)
        return std::nullopt;
    if (path.starts_with("~/"))
        return HomeFolder() / path.substr(2);
    const fs::path p(path);
    return p.is_absolute() ? p : from.parent_path() / p;
}

void FindSignatureHooks(const fs::path& file, std::set<fs::path>& seen, std::vector<std::string>& found) {
    if (seen.size() > 50 || !seen.insert(file).second)
        return;
    std::string text;
    try {
        text = ReadClientFile(file);
    } catch (const std::exception&) {
        return; // the client cannot load it either
    }
    static const std::regex hook(R"(^\s*([a-z0-9]+-hook)\s.*(^|[^A-Za-z0-9_])signature([^A-Za-z0-9_]|$))");
    static const std::regex source(R"(^\s*source\s+(\S+))");
    const ConfigLines parsed(text);
    const std::vector<std::string>& lines = parsed.Lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::smatch m;
        if (std::regex_search(lines[i], m, hook))
            found.push_back(file.string() + ", line " + std::to_string(i + 1) + ": a " + m[1].str() +
                            " sets signature, which then takes the place of Nimbrel's for the messages "
                            "it matches.");
        else if (std::regex_search(lines[i], m, source))
            if (const auto sourced = SourcedFile(m[1].str(), file))
                FindSignatureHooks(*sourced, seen, found);
    }
}

// `id` names the client in the block's undo hint.
MailClientKind MuttLike(std::string id, std::vector<fs::path> (*candidates)()) {
    MailClientKind kind;
    kind.Candidates = candidates;
    kind.Apply = [id](SetupJournal& journal, const fs::path& config, const SignatureTarget& target, bool,
                      const SystemState&) { return Apply(id, journal, config, target); };
    kind.CreateWhenMissing = true;
    kind.Warnings = SignatureHooks;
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

std::optional<std::pair<std::size_t, std::size_t>> FindMuttBlock(const std::vector<std::string>& all) {
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!all[i].starts_with(kBegin))
            continue;
        std::size_t end = i + 1;
        while (end < all.size() && !all[end].starts_with(kEnd) && !all[end].starts_with(kBegin))
            ++end;
        if (end == all.size())
            return std::nullopt;
        if (all[end].starts_with(kEnd))
            return std::make_pair(i, end);
    }
    return std::nullopt;
}

std::string SetMuttSignature(std::string_view muttrc, std::string_view signatureFile,
                             std::string_view clientId) {
    ConfigLines lines(muttrc);
    std::vector<std::string>& all = lines.Lines();
    const std::vector<std::string> block{
        std::string(kBegin) + ": nimbrel-cli import " + std::string(clientId) + " --undo takes it out",
        "set signature=" + QuotedForMuttrc(signatureFile), std::string(kEnd)};
    if (const auto found = FindMuttBlock(all)) {
        all.erase(all.begin() + static_cast<std::ptrdiff_t>(found->first),
                  all.begin() + static_cast<std::ptrdiff_t>(found->second + 1));
        for (std::size_t k = block.size(); k-- > 0;)
            all.insert(all.begin() + static_cast<std::ptrdiff_t>(found->first), lines.WithLineEnd(block[k]));
        return lines.Text();
    }
    lines.Append(block);
    return lines.Text();
}

std::vector<std::string> SignatureHooks(const fs::path& muttrc) {
    std::set<fs::path> seen;
    std::vector<std::string> found;
    FindSignatureHooks(muttrc, seen, found);
    return found;
}

MailClientKind MuttClient() {
    return MuttLike("mutt", MuttFiles);
}
MailClientKind NeoMuttClient() {
    return MuttLike("neomutt", NeoMuttFiles);
}

} // namespace nimbrel
