// A mail client's configuration file through its set-up rewrite. The first
// byte picks the format and whether every account is set up; the first line
// after it is the signature folder; the rest is the file.
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "mailclients/AercSetup.h"
#include "mailclients/ClawsSetup.h"
#include "mailclients/EvolutionSetup.h"
#include "mailclients/GearySetup.h"
#include "mailclients/KMailSetup.h"
#include "mailclients/MailClientKind.h"
#include "mailclients/MailProgramTypes.h"
#include "mailclients/MuttSetup.h"
#include "mailclients/SetupJournal.h"
#include "platform/TextFile.h"
#include "tests/fuzz/FuzzCheck.h"

using namespace nimbrel;
using fuzz::Check;

namespace {

using Lines = std::vector<std::string>;

// Lines as a configuration reader sees them: split at '\n', each keeping any
// '\r', with no empty line made up after a final break.
Lines LinesOf(std::string_view text) {
    Lines lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t nl = std::min(text.find('\n', start), text.size());
        lines.emplace_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}

std::string_view Blankless(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Whether the line is an entry of `key` (with or without a "[...]" flag), in
// any section: the lines an INI set-up may change.
bool NamesKey(std::string_view line, std::string_view key) {
    const std::string_view t = Blankless(line);
    if (t.empty() || t.front() == '#' || t.front() == ';')
        return false;
    const std::size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return false;
    const std::string_view name = Blankless(t.substr(0, eq));
    if (!name.starts_with(key))
        return false;
    const std::string_view rest = Blankless(name.substr(key.size()));
    return rest.empty() || rest.front() == '[';
}

Lines WithoutKeys(const Lines& lines, const std::vector<std::string_view>& keys) {
    Lines kept;
    for (const std::string& line : lines)
        if (std::none_of(keys.begin(), keys.end(), [&](std::string_view k) { return NamesKey(line, k); }))
            kept.push_back(line);
    return kept;
}

// The value of the first entry of `key` in the output, as written.
std::optional<std::string> WrittenValue(const Lines& lines, std::string_view key) {
    for (const std::string& line : lines)
        if (NamesKey(line, key)) {
            std::string_view t = line;
            if (t.ends_with('\r'))
                t.remove_suffix(1);
            return std::string(Blankless(t.substr(t.find('=') + 1)));
        }
    return std::nullopt;
}

// --- How each client reads the signature path back. ---

// mutt: inside double quotes a backslash takes the next character as it is;
// the closing quote must end the line, and no '$' or '`' may stay bare.
std::optional<std::string> MuttReads(std::string_view value) {
    if (value.size() < 2 || value.front() != '"')
        return std::nullopt;
    std::string out;
    for (std::size_t i = 1; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\\' && i + 1 < value.size()) {
            out += value[++i];
        } else if (c == '"') {
            return i + 1 == value.size() ? std::optional(out) : std::nullopt;
        } else if (c == '$' || c == '`') {
            return std::nullopt;
        } else {
            out += c;
        }
    }
    return std::nullopt;
}

// aerc: a value in backticks or in triple double quotes is literal; a bare
// one ends at a comment character and loses its outer blanks.
std::optional<std::string> AercReads(std::string_view value) {
    if (value.size() >= 2 && value.front() == '`' && value.back() == '`') {
        const std::string_view inner = value.substr(1, value.size() - 2);
        return inner.find('`') == std::string_view::npos ? std::optional(std::string(inner)) : std::nullopt;
    }
    if (value.size() >= 6 && value.starts_with("\"\"\"") && value.ends_with("\"\"\"")) {
        const std::string_view inner = value.substr(3, value.size() - 6);
        return inner.find("\"\"\"") == std::string_view::npos ? std::optional(std::string(inner))
                                                              : std::nullopt;
    }
    if (value.find_first_of("#;`\"") != std::string_view::npos)
        return std::nullopt;
    return std::string(value);
}

// KConfig: backslash escapes, outer blanks dropped.
std::optional<std::string> KConfigReads(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            out += value[i];
            continue;
        }
        if (++i == value.size())
            return std::nullopt;
        switch (value[i]) {
        case '\\':
            out += '\\';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 's':
            out += ' ';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

struct Format {
    const char* Name;
    std::function<std::string(std::string_view config, std::string_view path, bool all)> Rewrite;
    std::vector<std::string_view> Keys; // the entries the set-up may change
    std::string_view PathKey;           // empty where no path is written
    std::function<std::optional<std::string>(std::string_view)> Reads;
    bool EscapesLineBreaks = false;
};

const std::array<Format, 6>& Formats() {
    static const std::array<Format, 6> formats{{
        {"claws",
         SetClawsSignature,
         {"auto_signature", "signature_path", "signature_type"},
         "signature_path",
         [](std::string_view v) { return std::optional(std::string(v)); }},
        {"kmail",
         SetKMailSignature,
         {"Signature Type", "Signature File", "Signature Enabled"},
         "Signature File",
         KConfigReads,
         true},
        {"aerc", SetAercSignature, {"signature-file"}, "signature-file", AercReads},
        {"geary",
         [](std::string_view c, std::string_view, bool) { return SetGearySignature(c); },
         {"signature", "use_signature"},
         "",
         {}},
        {"evolution",
         [](std::string_view c, std::string_view, bool) {
             return SetEvolutionIdentitySignature(c, kEvolutionSignatureUid);
         },
         {"SignatureUid"},
         "",
         {}},
        {"mutt",
         [](std::string_view c, std::string_view p, bool) { return SetMuttSignature(c, p, "mutt"); },
         {},
         "",
         {}},
    }};
    return formats;
}

// The first complete Nimbrel block of a muttrc, [begin, end]: a begin line
// whose end line comes before any other begin line.
std::optional<std::pair<std::size_t, std::size_t>> MuttBlock(const Lines& lines) {
    std::optional<std::size_t> begin;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].starts_with("# >>> Nimbrel weather signature"))
            begin = i;
        else if (begin && lines[i].starts_with("# <<< Nimbrel weather signature"))
            return std::pair(*begin, i);
    }
    return std::nullopt;
}

Lines WithoutMuttBlock(Lines lines) {
    if (const auto block = MuttBlock(lines))
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(block->first),
                    lines.begin() + static_cast<std::ptrdiff_t>(block->second + 1));
    return lines;
}

void CheckMutt(const Lines& in, const Lines& out, std::string_view path) {
    const auto block = MuttBlock(out);
    Check(block.has_value(), "mutt-block-written");
    if (!block)
        return;
    Check(block->second == block->first + 2, "mutt-block-three-lines");
    std::string_view set = out[block->first + 1];
    if (set.ends_with('\r')) // the block follows a CR LF file's line ends
        set.remove_suffix(1);
    Check(set.starts_with("set signature="), "mutt-sets-signature", set);
    Check(MuttReads(set.substr(std::string_view("set signature=").size())) == std::string(path),
          "mutt-path-reads-back", set);
    // Without an earlier block the new one goes at the end, after every line.
    if (!MuttBlock(in))
        Check(in == Lines(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(block->first)),
              "mutt-other-lines-kept");
    else
        Check(WithoutMuttBlock(in) == WithoutMuttBlock(out), "mutt-other-lines-kept");
}

void CheckIni(const Format& f, const Lines& in, const Lines& out, std::string_view path) {
    Check(WithoutKeys(in, f.Keys) == WithoutKeys(out, f.Keys), "ini-other-lines-kept", f.Name);
    if (f.PathKey.empty())
        return;
    const auto value = WrittenValue(out, f.PathKey);
    Check(value.has_value(), "ini-path-written", f.Name);
    // The first entry is not always the chosen account's; a value that is
    // not ours is one the set-up did not write.
    bool found = false;
    for (const std::string& line : out)
        if (NamesKey(line, f.PathKey)) {
            std::string_view t = line;
            if (t.ends_with('\r'))
                t.remove_suffix(1);
            found = found || f.Reads(Blankless(t.substr(t.find('=') + 1))) == std::string(path);
        }
    Check(found, "ini-path-reads-back", f.Name);
}

// Set-up and undo through the journal give the file back byte for byte.
void CheckUndo(std::string_view original, std::string_view rewritten) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / "mail-config";
    fs::remove_all(root);
    fs::create_directories(root);
    const fs::path file = root / "config";
    std::ofstream(file, std::ios::binary) << original;
    SetupJournal journal(root / "journal");
    journal.ReplaceFile(file, rewritten);
    journal.Undo();
    Check(ReadFileBytes(file) == original, "undo-gives-original");
    fs::remove_all(root);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const Format& format = Formats()[(data[0] & 0x3f) % Formats().size()];
    const bool all = (data[0] & 0x80) != 0;
    const auto [folder, config] = fuzz::FirstLineAndRest(fuzz::AsText(data + 1, size - 1));
    // The set-up refuses a folder that is not a full path or holds a control
    // character before any rewrite (MailClientSetup's FolderProblem); only
    // KConfig's escapes are promised to carry line breaks.
    std::string path = (folder.starts_with('/') ? "" : "/") + std::string(folder) + kDefaultTextSignature;
    if (!format.EscapesLineBreaks)
        std::erase_if(path, [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    else
        std::replace(path.begin(), path.end(), '|', '\n');

    std::string once;
    try {
        once = format.Rewrite(config, path, all);
    } catch (const NoAccountError&) {
        return 0;
    } catch (const std::runtime_error&) {
        Check(std::string_view(format.Name) == "aerc", "only-aerc-refuses-a-path");
        return 0;
    }
    const Lines in = LinesOf(config);
    const Lines out = LinesOf(once);
    if (std::string_view(format.Name) == "mutt")
        CheckMutt(in, out, path);
    else
        CheckIni(format, in, out, path);
    Check(format.Rewrite(once, path, all) == once, "set-up-idempotent", format.Name);
    if (data[0] & 0x40)
        CheckUndo(config, once);
    return 0;
}
