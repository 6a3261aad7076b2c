// A profiles.ini: the INI reader and the choice of Thunderbird's profile.
#include "mailclients/ThunderbirdImport.h"
#include "platform/IniFile.h"
#include "tests/fuzz/FuzzCheck.h"

using namespace nimbrel;
using fuzz::Check;

namespace {

// Empty text counts as trimmed, and testing that first keeps front() and back() off an empty view.
bool IsTrimmed(std::string_view text) {
    return text.empty() ||
           (text.front() != ' ' && text.front() != '\t' && text.back() != ' ' && text.back() != '\t');
}

std::string Upper(std::string text) {
    // Only ASCII letters change, so the comparison in CheckSections asks for case folding of those
    // alone.
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

void CheckSections(const IniFile& ini) {
    for (const std::string& section : ini.SectionNames()) {
        Check(IsTrimmed(section) && !fuzz::ContainsLineBreak(section), "section-name-trimmed", section);
        const auto path = ini.Value(section, "Path");
        // The optionals are compared whole: both spellings must find the same text, or both find
        // none.
        Check(path == ini.Value(Upper(section), "PATH"), "names-compare-without-case", section);
        if (path)
            Check(IsTrimmed(*path) && !fuzz::ContainsLineBreak(*path), "value-trimmed", *path);
    }
}

// A path of NOPE counts as no path, the same as a missing or empty one.
bool UsableProfile0(const IniFile& ini) {
    const auto path = ini.Value("Profile0", "Path");
    return path && !path->empty() && *path != "NOPE";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const IniFile ini = IniFile::Parse(fuzz::AsText(data, size));
    CheckSections(ini);
    // A choice without a usable Profile0 is fine; the last check fails just when Profile0 is
    // usable and nothing was chosen.
    const std::optional<ProfileEntry> chosen = ChooseProfile(ini);
    if (chosen)
        Check(!chosen->Path.empty(), "chosen-profile-has-path");
    // Profile0 is the last resort: with a usable one there is always a choice.
    Check(chosen.has_value() || !UsableProfile0(ini), "profile0-fallback");
    return 0;
}
