#include "weather/StationNames.h"

#include <exception>

#include "core/Text.h"
#include "platform/TextFile.h"
#include "weather/StationCatalogue.h"

namespace nimbrel {

namespace {

// A station list is a few hundred kilobytes; anything far larger is not one.
constexpr std::uintmax_t kStationListLimit = 8 * kMiB;

std::string WithoutStars(std::string_view line) {
    std::string name;
    for (const char c : line)
        if (c != '*')
            name += c;
    return name;
}

} // namespace

void StationNames::ReadList(const std::filesystem::path& file) {
    std::string text;
    try {
        text = DecodeText(ReadRegularFile(file, kStationListLimit));
    } catch (const std::exception&) {
        // A missing or unreadable list only costs the place name: the
        // station line then names the station by its identifier.
        return;
    }
    std::string group;
    for (const std::string& line : SplitLines(text)) {
        if (line.find('*') != std::string::npos)
            group = WithoutStars(line);
        const std::size_t caret = line.find('^');
        if (caret == std::string::npos)
            continue;
        const std::string icao = AsciiUpperCase(line.substr(0, caret));
        std::string place = line.substr(caret + 1);
        if (!group.empty())
            place += ", " + group;
        m_lines->emplace(icao, place + " (" + icao + ")");
    }
}

std::string StationNames::StationLine(std::string_view icao) {
    if (!m_lines) {
        m_lines.emplace();
        ReadList(m_appDir / kUsStationFile);
        ReadList(m_appDir / kIntStationFile);
    }
    const std::string key = AsciiUpperCase(icao);
    const auto found = m_lines->find(key);
    return found != m_lines->end() ? found->second : key;
}

} // namespace nimbrel
