#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nimbrel {

inline constexpr std::string_view kMuttBlockBegin = "# >>> Nimbrel weather signature";
inline constexpr std::string_view kMuttBlockEnd = "# <<< Nimbrel weather signature";

// The first and last line of the first finished marked block. A block ends
// before the next one begins: an unfinished block is the user's text.
std::optional<std::pair<std::size_t, std::size_t>> FindMuttBlock(const std::vector<std::string>& lines);

} // namespace nimbrel
