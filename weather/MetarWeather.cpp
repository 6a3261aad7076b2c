#include "weather/MetarWeather.h"

#include <algorithm>
#include <array>
#include <vector>

namespace nimbrel::metar {

namespace {

struct Code {
    std::string_view Letters;
    const char* Text;
};

// Descriptors written before the phenomenon.
constexpr std::array<Code, 6> kLeadingDescriptors{{
    {"MI", "shallow"},
    {"PR", "partial"},
    {"BC", "patches of"},
    {"DR", "low drifting"},
    {"BL", "blowing"},
    {"FZ", "freezing"},
}};

constexpr std::array<Code, 23> kPhenomena{{
    {"DZ", "drizzle"},       {"RA", "rain"},
    {"SN", "snow"},          {"SG", "snow grains"},
    {"IC", "ice crystals"},  {"PL", "ice pellets"},
    {"GR", "hail"},          {"GS", "small hail and/or snow pellets"},
    {"UP", "precipitation"}, {"BR", "mist"},
    {"FG", "fog"},           {"FU", "smoke"},
    {"VA", "volcanic ash"},  {"DU", "widespread dust"},
    {"SA", "sand"},          {"HZ", "haze"},
    {"PY", "spray"},         {"PO", "well developed dust or sand whirls"},
    {"SQ", "squalls"},       {"FC", "funnel cloud (tornado or waterspout)"},
    {"SS", "sandstorm"},     {"DS", "duststorm"},
    {"PE", "ice pellets"}, // the code before PL
}};

const char* Lookup(std::string_view letters, std::span<const Code> codes) {
    for (const Code& code : codes)
        if (code.Letters == letters)
            return code.Text;
    return nullptr;
}

// What one group says, code by code.
struct WeatherGroup {
    const char* Intensity = nullptr;  // "light", "heavy"
    const char* Proximity = nullptr;  // "in the vicinity", "during the past hour"
    const char* Descriptor = nullptr; // before the phenomenon
    std::string_view Trailing;        // "SH" or "TS": after the first phenomenon
    // A second code after the first phenomenon is a second phenomenon,
    // named or not; the group ends there.
    std::vector<const char*> Phenomena;
};

bool IsLetters(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// The group two letters at a time, as the weather service reads it: its
// intensity, proximity, descriptors and up to two phenomena, passing over
// letters that are no code before the first phenomenon. Only letters after
// the intensity sign make a weather group: heights, ranges, times and
// punctuated text never are.
std::optional<WeatherGroup> ParseWeatherGroup(std::string_view group) {
    WeatherGroup parsed;
    if (group.starts_with('-') || group.starts_with('+')) {
        parsed.Intensity = group[0] == '-' ? "light" : "heavy";
        group.remove_prefix(1);
    }
    if (group.empty() || !IsLetters(group))
        return std::nullopt;
    if (group.starts_with("VC") || group.starts_with("RE")) {
        parsed.Proximity = group.starts_with("VC") ? "in the vicinity" : "during the past hour";
        group.remove_prefix(2);
    }
    for (; !group.empty(); group.remove_prefix(std::min<std::size_t>(2, group.size()))) {
        const std::string_view letters = group.substr(0, 2);
        const char* phenomenon = Lookup(letters, kPhenomena);
        if (letters == "SH" || letters == "TS") {
            parsed.Trailing = letters;
        } else if (!parsed.Phenomena.empty()) {
            parsed.Phenomena.push_back(phenomenon ? phenomenon : "");
            break;
        } else if (const char* descriptor = Lookup(letters, kLeadingDescriptors)) {
            parsed.Descriptor = descriptor;
        } else if (phenomenon) {
            parsed.Phenomena.push_back(phenomenon);
        }
    }
    const bool named = parsed.Descriptor || !parsed.Trailing.empty() || !parsed.Phenomena.empty();
    if (!named && !parsed.Intensity && !parsed.Proximity)
        return std::nullopt;
    return parsed;
}

std::string Joined(const std::vector<std::string>& words, std::string_view separator) {
    std::string text;
    for (const std::string& word : words) {
        if (!text.empty())
            text += separator;
        text += word;
    }
    return text;
}

// The words of a group with the trailing descriptor but no phenomenon:
// thunder alone reads "thunder", after an intensity "with thunder".
std::string TrailingWords(const WeatherGroup& group) {
    if (group.Trailing == "SH")
        return "showers";
    if (group.Trailing == "TS")
        return group.Phenomena.empty() && !group.Intensity ? "thunder" : "with thunder";
    return {};
}

std::string GroupText(const WeatherGroup& group) {
    std::vector<std::string> words;
    if (group.Descriptor)
        words.emplace_back(group.Descriptor);
    if (!group.Phenomena.empty())
        words.emplace_back(group.Phenomena.front());
    if (const std::string trailing = TrailingWords(group); !trailing.empty())
        words.push_back(trailing);
    // The intensity keeps its blank even when nothing follows it.
    std::string text =
        (group.Intensity ? std::string(group.Intensity) + " " : std::string()) + Joined(words, " ");
    for (std::size_t i = 1; i < group.Phenomena.size(); ++i)
        text += std::string(", ") + group.Phenomena[i];
    if (group.Proximity)
        text += std::string(text.empty() || text.ends_with(' ') ? "" : " ") + group.Proximity;
    return text;
}

bool IsPressureGroup(std::string_view group, char unit) {
    return group.size() >= 5 && group[0] == unit && IsDigits(group.substr(1, 4));
}

// Present weather lies between the time group and the report's first
// altimeter group in inches, which may come after a forecast group or in
// the remarks, else its first in hectopascals; a report without either is
// read up to its remarks or forecast.
std::span<const std::string> PresentWeatherStretch(const MetarGroups& report) {
    const std::span<const std::string> all = report.All();
    const auto from = all.begin() + static_cast<std::ptrdiff_t>(report.BodyBegin());
    auto end = std::find_if(from, all.end(), [](const std::string& g) { return IsPressureGroup(g, 'A'); });
    if (end == all.end())
        end = std::find_if(from, all.end(), [](const std::string& g) { return IsPressureGroup(g, 'Q'); });
    if (end == all.end())
        end = std::find_if(from, all.end(),
                           [](const std::string& g) { return g == "RMK" || g == "TEMPO" || g == "BECMG"; });
    return {from, end};
}

bool AnyGroupHolds(const MetarGroups& report, std::string_view letters) {
    const std::span<const std::string> groups = report.AfterStation();
    return std::any_of(groups.begin(), groups.end(),
                       [letters](const std::string& g) { return g.find(letters) != std::string::npos; });
}

// "Cumulonimbus clouds, towering cumulus clouds observed" and the like.
std::optional<std::string> ObservedText(const MetarGroups& report) {
    std::vector<std::string> seen;
    if (AnyGroupHolds(report, "CB"))
        seen.emplace_back("cumulonimbus clouds");
    if (AnyGroupHolds(report, "TCU"))
        seen.emplace_back("towering cumulus clouds");
    if (AnyGroupHolds(report, "LTG"))
        seen.emplace_back("lightning");
    if (seen.empty())
        return std::nullopt;
    std::string text = Joined(seen, ", ") + " observed";
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

// 4/sss: inches of snow on the ground.
std::optional<std::string> SnowDepthText(const MetarGroups& report) {
    for (const std::string& group : report.Remarks()) {
        const std::string_view g = group;
        if (g.size() == 5 && g.starts_with("4/") && IsDigits(g.substr(2))) {
            const int inches = DigitsValue(g.substr(2));
            if (inches > 0)
                return std::to_string(inches) + " inches of snow on ground";
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> PresentWeatherText(std::string_view group) {
    const std::optional<WeatherGroup> parsed = ParseWeatherGroup(group);
    if (!parsed)
        return std::nullopt;
    return GroupText(*parsed);
}

std::optional<std::string> DecodeWeather(const MetarGroups& report) {
    std::vector<std::string> items;
    for (const std::string& group : PresentWeatherStretch(report))
        if (auto text = PresentWeatherText(group))
            items.push_back(std::move(*text));
    if (auto observed = ObservedText(report))
        items.push_back(std::move(*observed));
    if (auto snow = SnowDepthText(report))
        items.push_back(std::move(*snow));
    if (items.empty())
        return std::nullopt;
    return Joined(items, "; ");
}

} // namespace nimbrel::metar
