#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace nimbrel {

// The station line of a decoded report, from the program's station lists:
// "place, state or country (ICAO)". A station in no list is named by its
// identifier alone. The lists are read once, at the first look-up.
class StationNames {
  public:
    explicit StationNames(std::filesystem::path appDir) : m_appDir(std::move(appDir)) {}

    std::string StationLine(std::string_view icao);

  private:
    void ReadList(const std::filesystem::path& file);

    std::filesystem::path m_appDir;
    std::optional<std::map<std::string, std::string, std::less<>>> m_lines;
};

} // namespace nimbrel
