#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nimbrel {

// In each line, every occurrence of `find` (case-sensitive) becomes
// `replacement`, left to right; inserted text is never searched again.
void ReplaceInLines(std::vector<std::string>& lines, std::string_view find, std::string_view replacement);

// Every occurrence of `find` in `text`, compared without ASCII letter case,
// replaced left to right; the inserted text is not searched again.
std::string ReplaceAllIgnoreCase(std::string_view text, std::string_view find, std::string_view replacement);

struct Replacement {
    std::string_view Find;
    std::string_view With;
    // Inserted as it stands: no later pair looks inside it or across it, so
    // text from outside can never call up another placeholder's value.
    bool Sealed = false;
};

// ReplaceAllIgnoreCase with each pair in turn, so a later pair also replaces
// what earlier unsealed ones put in; the text is copied once instead of once
// per pair whenever that gives the same result.
std::string ReplaceAllInTurnIgnoreCase(std::string_view text, std::span<const Replacement> pairs);

// A text and where each of its '%' stands, found once for every look for a
// placeholder and for the replacement.
class PlaceholderText {
  public:
    explicit PlaceholderText(std::string text);

    void Append(std::string_view more);
    // Whether `placeholder`, which begins with '%', occurs as written.
    bool Contains(std::string_view placeholder) const;
    // ReplaceAllInTurnIgnoreCase of the text.
    std::string ReplaceAllInTurn(std::span<const Replacement> pairs) const;

  private:
    std::string m_text;
    std::vector<std::size_t> m_signs;
};

} // namespace nimbrel
