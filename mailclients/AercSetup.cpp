/*
 * Points accounts in aerc's accounts.conf at a signature file. AercClient fills in two callbacks:
 * Candidates gives the path of the configuration, and Apply reads it, passes its text through
 * SetAercSignature and hands the result to the journal. SetAercSignature works on text alone, so
 * its exceptions come before the journal is called.
 */
#include "mailclients/AercSetup.h"

#include "mailclients/ConfigFormat.h"
#include "mailclients/ConfigLines.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

namespace nimbrel {
namespace fs = std::filesystem;

namespace {

// aerc's INI reader takes a value in backticks, or in triple double quotes,
// literally.
std::string AercValue(std::string_view path) {
    // /home/u/my sig.txt goes in as it is, since an inner blank does no harm; /home/u/a#b.txt goes
    // on to be quoted.
    const bool plain = path.find_first_of("#;`\"") == std::string_view::npos && Trimmed(path) == path;
    if (plain)
        return std::string(path);
    if (path.find('`') == std::string_view::npos)
        return "`" + std::string(path) + "`";
    if (path.find("\"\"\"") != std::string_view::npos)
        throw std::runtime_error("aerc cannot read a signature path holding both ` and \"\"\": " +
                                 std::string(path));
    return "\"\"\"" + std::string(path) + "\"\"\"";
}

} // namespace

std::string SetAercSignature(std::string_view accountsConf, std::string_view signatureFile, bool all) {
    ConfigLines lines(accountsConf);
    const auto sections = lines.Sections();
    if (sections.empty())
        throw NoAccountError("accounts.conf holds no account");
    // Built before the first edit, so a path that cannot be quoted throws while the lines are
    // still unchanged.
    const std::string value = AercValue(signatureFile);
    // From the last section up, so the positions of earlier ones still hold.
    const std::size_t count = all ? sections.size() : 1;
    // Three sections are visited as 2, 1, 0: the test reads i before lowering it, so the unsigned
    // index needs no check below zero.
    for (std::size_t i = count; i-- > 0;)
        lines.Set(sections[i], "signature-file", " = ", value);
    return lines.Text();
}

MailClientKind AercClient() {
    MailClientKind kind;
    kind.Candidates = [] { return std::vector<fs::path>{ConfigHome() / "aerc" / "accounts.conf"}; };
    kind.Apply = [](SetupJournal& journal, const fs::path& config, const SignatureTarget& target, bool all,
                    const SystemState&) {
        journal.ReplaceFile(config, SetAercSignature(ReadClientFile(config), target.TextFile, all), nullptr,
                            &IniFormat());
        return std::string(all ? "every account" : "the first account") + " in " + config.string() +
               " signs with " + target.TextFile;
    };
    return kind;
}

} // namespace nimbrel
