/*
 * Writes the signature setting into a muttrc as a marked block, and looks for hooks that would
 * override it. MuttClient and NeoMuttClient differ in their id and candidate files and share the
 * rest through MuttLike. A set-up goes through Apply, which reads the file, has SetMuttSignature
 * replace or append the block, and gives the new text to the journal to write. The warnings come
 * from a separate scan that follows "source" lines from file to file and changes nothing.
 */
#include "mailclients/MuttSetup.h"

#include <algorithm>
#include <cctype>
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

// Inside double quotes mutt still expands variables and runs backticks, so these characters, the
// quote and the backslash get a backslash in front. For example, a$b becomes "a\$b", quotes
// included.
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
    // A missing file counts as empty text, so the new file holds just the block.
    const std::string text = ReadClientFileIfPresent(config).value_or("");
    journal.ReplaceFile(config, SetMuttSignature(text, target.TextFile, clientId), nullptr, &MuttrcFormat());
    return "signature set to " + target.TextFile + " in " + config.string() + " (for every account)";
}

// A "source" line's file, where it names one plainly: a command or a
// variable in it is not run or expanded here.
std::optional<fs::path> SourcedFile(std::string_view argument, const fs::path& from) {
    std::string path(argument);
    // The length test keeps a lone quote character from being taken for both the opening and the
    // closing one.
    if (path.size() >= 2 && (path.front() == '"' || path.front() == '\'') && path.back() == path.front())
        path = path.substr(1, path.size() - 2);
    if (path.empty() || path.find_first_of("`$|") != std::string::npos)
        return std::nullopt;
    // Both characters of "~/" are cut off. If the slash stayed, the rest would be an absolute
    // path, and joining it would discard the home folder.
    if (path.starts_with("~/"))
        return HomeFolder() / path.substr(2);
    // A relative path is taken from the folder of the file that names it, not from the working
    // directory.
    const fs::path p(path);
    return p.is_absolute() ? p : from.parent_path() / p;
}

// The scans below go over each line once, whatever its length: a muttrc
// line can be megabytes long, and a backtracking pattern over it would
// overflow the stack.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n';
}

bool IsWordChar(char c) {
    // The cast is needed because std::isalnum is undefined for negative values, which bytes
    // outside ASCII have where char is signed.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool IsLowerOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

std::size_t SkipBlanks(std::string_view line, std::size_t at) {
    while (at < line.size() && IsBlank(line[at]))
        ++at;
    return at;
}

// The line's command (its first word of a-z, 0-9 and '-') and where the
// blank after it is; no value when no blank follows the word.
std::optional<std::pair<std::string_view, std::size_t>> CommandOf(std::string_view line) {
    // For "  send-hook . x" the word starts at 2 and the result is "send-hook" with 11, the index
    // of the blank. A line starting with "#" gives an empty word and so no value, which keeps
    // commented-out commands out of the scans.
    const std::size_t start = SkipBlanks(line, 0);
    std::size_t end = start;
    while (end < line.size() && (IsLowerOrDigit(line[end]) || line[end] == '-'))
        ++end;
    if (end == start || end == line.size() || !IsBlank(line[end]))
        return std::nullopt;
    return std::make_pair(line.substr(start, end - start), end);
}

// "send-hook", "folder-hook", ...: letters or digits, then "-hook".
bool IsHookCommand(std::string_view command) {
    constexpr std::string_view kHook = "-hook";
    // "-hook" alone is refused here, since its name part would be empty and all_of answers true
    // for an empty range.
    if (command.size() <= kHook.size() || !command.ends_with(kHook))
        return false;
    const std::string_view name = command.substr(0, command.size() - kHook.size());
    return std::all_of(name.begin(), name.end(), IsLowerOrDigit);
}

// "signature" as a word of its own.
bool MentionsSignature(std::string_view text) {
    constexpr std::string_view kWord = "signature";
    // Goes on after a hit inside a longer word: "my_signature" is passed over because "_" counts
    // as part of a word, while "set signature=x" matches because "=" does not.
    for (std::size_t at = text.find(kWord); at != std::string_view::npos; at = text.find(kWord, at + 1)) {
        const std::size_t after = at + kWord.size();
        if ((at == 0 || !IsWordChar(text[at - 1])) && (after == text.size() || !IsWordChar(text[after])))
            return true;
    }
    return false;
}

// The hook command of a line whose hook sets (or names) signature.
std::optional<std::string_view> SignatureHookOf(std::string_view line) {
    const auto command = CommandOf(line);
    if (!command || !IsHookCommand(command->first) || !MentionsSignature(line.substr(command->second)))
        return std::nullopt;
    return command->first;
}

// The first word after "source".
std::optional<std::string_view> SourceArgumentOf(std::string_view line) {
    const auto command = CommandOf(line);
    if (!command || command->first != "source")
        return std::nullopt;
    // For "source  ~/a b" the result is "~/a". A line with nothing but blanks after the command
    // gives no value.
    const std::size_t start = SkipBlanks(line, command->second);
    std::size_t end = start;
    while (end < line.size() && !IsBlank(line[end]))
        ++end;
    if (end == start)
        return std::nullopt;
    return line.substr(start, end - start);
}

void FindSignatureHooks(const fs::path& file, std::set<fs::path>& seen, std::vector<std::string>& found) {
    // A file already in `seen` is not read again, which ends loops of files sourcing each other.
    // Paths are compared as spelled, so a file sourcing itself as "x/../muttrc" would look new
    // each time, and the size limit stops that. The limit is tested before the insert, so at most
    // 51 files are entered, and it also bounds the depth of the recursion.
    if (seen.size() > 50 || !seen.insert(file).second)
        return;
    std::string text;
    try {
        text = ReadClientFile(file);
    } catch (const std::exception&) {
        return; // the client cannot load it either
    }
    const ConfigLines parsed(text);
    const std::vector<std::string>& lines = parsed.Lines();
    // A sourced file is scanned at the point where its line stands, so the warnings come out in
    // the order the client would read the lines. Line numbers are reported from 1.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto hook = SignatureHookOf(lines[i]))
            found.push_back(file.string() + ", line " + std::to_string(i + 1) + ": a " + std::string(*hook) +
                            " sets signature, which then takes the place of Nimbrel's for the messages "
                            "it matches.");
        else if (const auto argument = SourceArgumentOf(lines[i]))
            if (const auto sourced = SourcedFile(*argument, file))
                FindSignatureHooks(*sourced, seen, found);
    }
}

// `id` names the client in the block's undo hint.
MailClientKind MuttLike(std::string id, std::vector<fs::path> (*candidates)()) {
    MailClientKind kind;
    kind.Candidates = candidates;
    // The id is captured by copy because the function outlives this call. The unnamed bool, the
    // choice of every identity, is ignored: the one setting holds for every account.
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

// Gives ten candidates: two names in each of four folders, then two files in the home folder, with
// neomuttrc ahead of muttrc in each place. The three files of MuttFiles are among them, so both
// clients can end up with the same configuration file.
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
        // No marker follows this begin, so no later block can exist and the search can end.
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
    // The first line must start with kBegin and the last with kEnd, or the next set-up would not
    // recognise its own block and would append a second one. The hint after the marker does no
    // harm, as FindMuttBlock compares just the start of a line.
    const std::vector<std::string> block{
        std::string(kBegin) + ": nimbrel-cli import " + std::string(clientId) + " --undo takes it out",
        "set signature=" + QuotedForMuttrc(signatureFile), std::string(kEnd)};
    // An existing block is replaced where it stands, so it keeps its place among the user's lines
    // and repeated set-ups do not pile up. The +1 takes the end marker out as well.
    if (const auto found = FindMuttBlock(all)) {
        all.erase(all.begin() + static_cast<std::ptrdiff_t>(found->first),
                  all.begin() + static_cast<std::ptrdiff_t>(found->second + 1));
        // Inserting from last to first at the same index leaves the lines in their proper order.
        // For a block at 4 to 6, the end marker goes in at 4 and is then pushed down to 6 by the
        // other two.
        for (std::size_t k = block.size(); k-- > 0;)
            all.insert(all.begin() + static_cast<std::ptrdiff_t>(found->first), lines.WithLineEnd(block[k]));
        return lines.Text();
    }
    // A new block goes to the end because mutt reads the file from top to bottom and the last
    // value set wins, so it prevails over a signature set earlier in the file.
    lines.Append(block);
    return lines.Text();
}

// Each call starts with an empty `seen`, so the limit on files applies to one scan and nothing
// carries over to the next.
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
