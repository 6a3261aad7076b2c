/*
 * Makes accounts in Claws Mail's accountrc sign from a file. Apply reads the configuration,
 * SetClawsSignature edits its text, and the journal is handed the result. Accounts picks out the
 * account sections in file order, and Chosen narrows them to the ones to edit.
 */
#include "mailclients/ClawsSetup.h"

#include "mailclients/ConfigFormat.h"
#include "mailclients/ConfigLines.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

namespace nimbrel {
namespace fs = std::filesystem;

namespace {

std::vector<ConfigLines::Section> Accounts(const ConfigLines& lines) {
    std::vector<ConfigLines::Section> accounts;
    for (const auto& s : lines.Sections())
        if (s.Name.starts_with("Account:"))
            accounts.push_back(s);
    return accounts;
}

std::vector<ConfigLines::Section> Chosen(const ConfigLines& lines, bool all) {
    auto accounts = Accounts(lines);
    if (accounts.empty())
        throw NoAccountError("accountrc holds no account");
    if (all)
        return accounts;
    // The first account marked is_default=1 wins; with no such mark the first account in the file
    // is taken.
    for (const auto& s : accounts)
        if (lines.Value(s, "is_default") == "1")
            return {s};
    return {accounts.front()};
}

} // namespace

std::string SetClawsSignature(std::string_view accountrc, std::string_view signatureFile, bool all) {
    ConfigLines lines(accountrc);
    // These sections are read once, before the edits. Going from the last one up, an added line
    // shifts only sections already done.
    const auto chosen = Chosen(lines, all);
    // Claws Mail keeps the value up to the end of the line, with no escapes.
    for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
        lines.Set(*it, "auto_signature", "=", "1");
        // The Set before may have added a line, leaving the saved section's end out of date. Its
        // header stays where it was, as the edits fall below it, so the section is looked up again
        // from there.
        lines.Set(lines.SectionAt(it->Header), "signature_path", "=", signatureFile);
        lines.Set(lines.SectionAt(it->Header), "signature_type", "=", "0");
    }
    return lines.Text();
}

MailClientKind ClawsClient() {
    MailClientKind kind;
    kind.Candidates = [] { return std::vector<fs::path>{HomeFolder() / ".claws-mail" / "accountrc"}; };
    kind.Apply = [](SetupJournal& journal, const fs::path& config, const SignatureTarget& target, bool all,
                    const SystemState&) {
        journal.ReplaceFile(config, SetClawsSignature(ReadClientFile(config), target.TextFile, all), nullptr,
                            &IniFormat());
        return std::string(all ? "every account" : "the default account") + " in " + config.string() +
               " signs with " + target.TextFile;
    };
    return kind;
}

} // namespace nimbrel
