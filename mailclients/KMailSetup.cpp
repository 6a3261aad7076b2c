/*
 * Makes KMail identities sign from a file by editing the text of emailidentities. KMailClient's
 * Apply reads the file, SetKMailSignature picks the sections and sets three entries in each, and
 * the journal writes the result. The sections are line indices, so they hold only until the next
 * edit, which decides the order of the edits here.
 */
#include "mailclients/KMailSetup.h"

#include "core/Text.h"
#include "mailclients/ConfigFormat.h"
#include "mailclients/ConfigLines.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

namespace nimbrel {
namespace fs = std::filesystem;

namespace {

std::vector<ConfigLines::Section> Identities(const ConfigLines& lines) {
    std::vector<ConfigLines::Section> found;
    for (const auto& s : lines.Sections())
        if (s.Name.starts_with("Identity #"))
            found.push_back(s);
    return found;
}

std::vector<ConfigLines::Section> Chosen(const ConfigLines& lines, bool all) {
    auto identities = Identities(lines);
    if (identities.empty())
        throw NoAccountError("emailidentities holds no identity");
    if (all)
        return identities;
    // A missing [General] group, a missing key or a uoid that no identity carries all end at the
    // first identity in the file. The uoid is compared as text, without parsing it as a number.
    const auto general = lines.FindSection("General");
    const auto uoid = general ? lines.Value(*general, "Default Identity") : std::nullopt;
    for (const auto& s : identities)
        if (uoid && lines.Value(s, "uoid") == *uoid)
            return {s};
    return {identities.front()};
}

} // namespace

std::string EscapeForKConfig(std::string_view text) {
    // KConfig trims a value's outer blanks when it reads it: those are \s.
    const std::size_t lead = text.starts_with(' ') ? 1 : 0;
    // The size test keeps a single blank from counting as both lead and trail: " " becomes one \s
    // with an empty inner part, and "/a b " becomes "/a b\s".
    const std::size_t trail = text.size() > 1 && text.ends_with(' ') ? 1 : 0;
    const std::string_view inner = text.substr(lead, text.size() - lead - trail);
    // The \s marks are joined on after the escaping, which would otherwise double their
    // backslashes.
    return (lead ? "\\s" : "") + BackslashEscaped(inner, "\\\n\r\t") + (trail ? "\\s" : "");
}

std::string SetKMailSignature(std::string_view identities, std::string_view signatureFile, bool all) {
    ConfigLines lines(identities);
    const auto chosen = Chosen(lines, all);
    const std::string path = EscapeForKConfig(signatureFile);
    // From the last section up, since an edit moves only the lines below it. With headers at 2 and
    // 10, three lines added under 10 leave 2 valid; the other way round, 10 would have become 13.
    for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
        lines.Set(*it, "Signature Type", "=", "file");
        // Set may have moved the section's end, but its header line stays put, so the section is
        // read anew from there.
        lines.Set(lines.SectionAt(it->Header), "Signature File", "=", path);
        lines.Set(lines.SectionAt(it->Header), "Signature Enabled", "=", "true");
    }
    return lines.Text();
}

MailClientKind KMailClient() {
    MailClientKind kind;
    kind.Candidates = [] { return std::vector<fs::path>{ConfigHome() / "emailidentities"}; };
    kind.Apply = [](SetupJournal& journal, const fs::path& config, const SignatureTarget& target, bool all,
                    const SystemState&) {
        // The new text is built before ReplaceFile is called, so a NoAccountError leaves the file
        // untouched.
        journal.ReplaceFile(config, SetKMailSignature(ReadClientFile(config), target.TextFile, all), nullptr,
                            &KMailIdentitiesFormat());
        return std::string(all ? "every identity" : "the default identity") + " in " + config.string() +
               " signs with the file " + target.TextFile;
    };
    return kind;
}

} // namespace nimbrel
