// Mail-client configuration files with very long lines, through every scan
// of them: the muttrc hook and source scan, and the settings each format
// reads. A byte 0xFF followed by a count byte N and a character C stands
// for (N + 1) x 4096 copies of C, so short inputs make lines of megabytes.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "mailclients/ConfigFormat.h"
#include "mailclients/ConfigLines.h"
#include "mailclients/MuttSetup.h"
#include "tests/fuzz/FuzzCheck.h"

using namespace nimbrel;
using fuzz::Check;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxExpanded = 8u << 20;

std::string Expanded(std::string_view input) {
    std::string text;
    for (std::size_t i = 0; i < input.size() && text.size() < kMaxExpanded; ++i) {
        if (static_cast<unsigned char>(input[i]) == 0xFF && i + 2 < input.size()) {
            text.append((static_cast<unsigned char>(input[i + 1]) + 1u) * 4096u, input[i + 2]);
            i += 2;
        } else {
            text += input[i];
        }
    }
    return text;
}

// Every warning names a line of the file that is a hook mentioning signature.
void CheckHooks(const fs::path& muttrc, const std::string& text) {
    const ConfigLines parsed(text);
    const std::vector<std::string>& lines = parsed.Lines();
    const std::string prefix = muttrc.string() + ", line ";
    for (const std::string& warning : SignatureHooks(muttrc)) {
        if (!warning.starts_with(prefix))
            continue; // from a file it sources
        const std::size_t number = std::stoul(warning.substr(prefix.size()));
        Check(number >= 1 && number <= lines.size(), "hook-line-exists", warning.substr(0, 200));
        if (number < 1 || number > lines.size())
            continue;
        const std::string& line = lines[number - 1];
        Check(line.find("-hook") != std::string::npos && line.find("signature") != std::string::npos,
              "hook-line-sets-signature", line.substr(0, 200));
    }
}

// The set-up's block goes in and comes out again, whatever the lines around it.
void CheckMuttBlock(const std::string& text) {
    const std::string once = SetMuttSignature(text, "/s/SIG_nb_default.txt", "mutt");
    Check(MuttrcFormat().Entries(once).count("block") == 1, "mutt-block-found");
    std::vector<SettingEdit> edits;
    RecordEdits(MuttrcFormat(), WithoutOurs(MuttrcFormat(), text), once, edits);
    const Reverted reverted = RevertEdits(MuttrcFormat(), once, edits);
    Check(reverted.Left.empty(), "mutt-block-taken-out");
    Check(MuttrcFormat().Entries(reverted.Text).empty(), "no-block-after-undo");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = Expanded(fuzz::AsText(data, size));
    // "source ~/..." lines are followed inside the scratch folder only.
    static const fs::path home = [] {
        const fs::path folder = fs::temp_directory_path() / "long-config-lines";
        fs::create_directories(folder);
        ::setenv("HOME", folder.c_str(), 1);
        return folder;
    }();
    const fs::path muttrc = home / "muttrc";
    std::ofstream(muttrc, std::ios::binary | std::ios::trunc) << text;
    CheckHooks(muttrc, text);
    CheckMuttBlock(text);
    // What a record made after a lost set-up keeps as the original holds
    // none of Nimbrel's own settings.
    for (const ConfigFormat* format : {&IniFormat(), &KMailIdentitiesFormat(), &PrefsFormat()}) {
        const std::string without = WithoutOurs(*format, text);
        for (const auto& [locator, lines] : format->Entries(without))
            Check(!format->IsOurs(locator, lines), "none-of-ours-left", format->Name());
    }
    return 0;
}
