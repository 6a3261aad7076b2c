#pragma once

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

} // namespace nimbrel
