#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace nimbrel {

// A small INI reader: "[Section]" headers and "Key=Value" lines. Section and
// key names compare without letter case; blanks around names and values are
// dropped; lines starting with ';' or '#' are comments. When a section or key
// repeats, the first one wins. Values are the file's bytes, not decoded.
// Finding a section takes the same time however many the file holds.
class IniFile {
  public:
    static constexpr std::uintmax_t kMaxFileBytes = 1024 * 1024;

    // Throws std::runtime_error naming the file when it cannot be read, is
    // not a regular file or is larger than maxBytes.
    static IniFile Load(const std::filesystem::path& file, std::uintmax_t maxBytes = kMaxFileBytes);
    static IniFile Parse(std::string_view text);

    // Section names as written, in file order.
    std::vector<std::string> SectionNames() const;
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;

  private:
    struct Section {
        std::string Name;
        std::vector<std::pair<std::string, std::string>> Entries;
    };
    std::vector<Section> m_sections;
    // Lower-case section name -> positions in m_sections, in file order.
    std::unordered_map<std::string, std::vector<std::size_t>> m_index;
};

} // namespace nimbrel
