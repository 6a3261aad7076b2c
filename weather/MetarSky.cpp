#include "weather/MetarSky.h"

#include <array>

namespace nimbrel::metar {

namespace {

struct Cover {
    std::string_view Code;
    const char* Text;
    bool Layer; // a cloud layer, whose group may go on after its code
};

// From least to most covered. A layer counts by its first letters alone:
// the height, a cloud type or garbage may follow, or nothing; a clear sky
// is a group of its own.
constexpr std::array<Cover, 7> kCovers{{
    {"CLR", "clear", false},
    {"SKC", "clear", false},
    {"FEW", "mostly clear", true},
    {"SCT", "partly cloudy", true},
    {"BKN", "mostly cloudy", true},
    {"OVC", "overcast", true},
    {"VV", "obscured", true},
}};

std::optional<std::size_t> CoverRank(std::string_view group) {
    for (std::size_t rank = 0; rank < kCovers.size(); ++rank) {
        const Cover& cover = kCovers[rank];
        if (cover.Layer ? group.starts_with(cover.Code) : group == cover.Code)
            return rank;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> DecodeSky(const MetarGroups& report) {
    std::optional<std::size_t> highest;
    for (const std::string& group : report.BodyBeforeTrend()) {
        if (const auto rank = CoverRank(group); rank && (!highest || *rank > *highest))
            highest = rank;
    }
    if (!highest)
        return std::nullopt;
    return kCovers[*highest].Text;
}

} // namespace nimbrel::metar
