/*
 * Parses INI text into a list of sections in file order and an index from lower-case names to
 * positions in that list. Load only reads the bytes and hands them to Parse; Value searches
 * through the index. Lines that fit no known form are skipped, not reported.
 */
#include "platform/IniFile.h"

#include "core/Text.h"
#include "platform/TextFile.h"

namespace nimbrel {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

} // namespace

IniFile IniFile::Load(const std::filesystem::path& file, std::uintmax_t maxBytes) {
    return Parse(ReadRegularFile(file, maxBytes));
}

IniFile IniFile::Parse(std::string_view text) {
    // A mark left in place would hide the '[' of a header on the first line.
    if (text.starts_with(kUtf8Bom))
        text.remove_prefix(kUtf8Bom.size());
    IniFile ini;
    for (const std::string& raw : SplitLines(text)) {
        const std::string_view line = Trimmed(raw);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            if (close == std::string_view::npos)
                continue;
            ini.m_sections.push_back({std::string(Trimmed(line.substr(1, close - 1))), {}});
            // Positions stay valid when the vector grows, as pointers would not. If a file starts
            // with the sections "[Mail]" and "[mail]", the index holds "mail" with 0 and 1.
            ini.m_index[AsciiLowerCase(ini.m_sections.back().Name)].push_back(ini.m_sections.size() - 1);
            continue;
        }
        // The first '=' splits the line, so "a=b=c" gives the key "a" and the value "b=c". Entries
        // before the first header belong to no section and are dropped.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || ini.m_sections.empty())
            continue;
        ini.m_sections.back().Entries.emplace_back(Trimmed(line.substr(0, equals)),
                                                   Trimmed(line.substr(equals + 1)));
    }
    return ini;
}

std::vector<std::string> IniFile::SectionNames() const {
    std::vector<std::string> names;
    for (const Section& section : m_sections)
        names.push_back(section.Name);
    return names;
}

std::optional<std::string> IniFile::Value(std::string_view section, std::string_view key) const {
    const auto found = m_index.find(AsciiLowerCase(section));
    if (found == m_index.end())
        return std::nullopt;
    // Sections of the same name are searched in file order, so a key missing from the first is
    // still found in a later one.
    for (const std::size_t position : found->second)
        for (const auto& [name, value] : m_sections[position].Entries)
            if (SameTextIgnoringCase(name, key))
                return value;
    return std::nullopt;
}

} // namespace nimbrel
