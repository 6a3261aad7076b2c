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

// Whether `part` occurs in `text`; fast also where its first character is
// frequent, as '%' is in a template.
bool ContainsText(std::string_view text, std::string_view part);

struct Replacement {
    std::string_view Find;
    std::string_view With;
};

// ReplaceAllIgnoreCase with each pair in turn, so a later pair also replaces
// what earlier ones put in; the text is copied once instead of once per pair
// whenever that gives the same result.
std::string ReplaceAllInTurnIgnoreCase(std::string_view text, std::span<const Replacement> pairs);

} // namespace nimbrel
