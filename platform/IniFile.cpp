#include "platform/IniFile.h"

#include <cctype>

#include "platform/TextFile.h"

namespace nimbrel {
namespace {

std::string_view Trim(std::string_view text) {
    constexpr std::string_view kBlanks = " \t";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string LowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

} // namespace

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

IniFile IniFile::Load(const std::filesystem::path& file, std::uintmax_t maxBytes) {
    return Parse(ReadRegularFile(file, maxBytes));
}

IniFile IniFile::Parse(std::string_view text) {
    if (text.starts_with(kUtf8Bom))
        text.remove_prefix(kUtf8Bom.size());
    IniFile ini;
    for (const std::string& raw : SplitLines(text)) {
        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            if (close == std::string_view::npos)
                continue;
            ini.m_sections.push_back({std::string(Trim(line.substr(1, close - 1))), {}});
            ini.m_index[LowerCase(ini.m_sections.back().Name)].push_back(ini.m_sections.size() - 1);
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || ini.m_sections.empty())
            continue;
        ini.m_sections.back().Entries.emplace_back(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)));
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
    const auto found = m_index.find(LowerCase(section));
    if (found == m_index.end())
        return std::nullopt;
    for (const std::size_t position : found->second)
        for (const auto& [name, value] : m_sections[position].Entries)
            if (SameTextIgnoringCase(name, key))
                return value;
    return std::nullopt;
}

} // namespace nimbrel
