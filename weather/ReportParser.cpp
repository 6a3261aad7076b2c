#include "weather/ReportParser.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "core/HttpClient.h"
#include "core/Text.h"
#include "platform/TextFile.h"

namespace nimbrel {

namespace {

constexpr std::string_view kDegree = "\u00B0";

constexpr std::string_view kLabels[] = {
    "Wind:",        "Visibility:", "Sky conditions:",    "Weather:",
    "Temperature:", "Dew Point:",  "Relative Humidity:", "Pressure (altimeter):"};

// The lines of a report file's text as the parser reads them.
std::vector<std::string> ReportLines(std::string_view text) {
    if (auto nul = text.find('\0'); nul != std::string_view::npos)
        text = text.substr(0, nul);
    return SplitLines(DecodeText(text));
}

// Length of the UTF-8 character that starts with `lead`; a stray byte counts
// as one. The text is valid UTF-8 here, as every report is decoded on reading.
std::size_t CharLength(unsigned char lead) {
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// The value proper: everything after the first character that follows the
// label (the blank after the colon), skipped whole so the value never
// starts inside a character. Empty when the line ends sooner.
std::string ValueOf(std::string_view rest) {
    if (rest.empty())
        return {};
    const std::size_t skip = CharLength(static_cast<unsigned char>(rest.front()));
    return skip < rest.size() ? std::string(rest.substr(skip)) : std::string();
}

std::string ShortenWind(std::string_view text) {
    std::string s = ReplaceAll(text, ":0", "");
    s = ReplaceAll(s, "from the ", "");
    s = ReplaceAll(s, " degrees)", "')");
    s = ReplaceAll(s, " MPH", "mph");
    return ReplaceAll(s, " KT)", "KT)");
}

std::string MarkDegrees(std::string_view text) {
    std::string s = ReplaceAll(text, " F ", "F" + std::string(kDegree));
    s = ReplaceAll(s, ".0F", "F");
    return ReplaceAll(s, " C)", "C" + std::string(kDegree) + ")");
}

void ParseLine(std::string_view line, WeatherReport& w) {
    // The rewrites of a field apply to what follows its label only: a
    // position found before a rewrite stays valid, and text before the label
    // cannot shift the value.
    auto after = [line](std::string_view label) -> std::optional<std::string_view> {
        const std::size_t p = line.find(label);
        if (p == std::string_view::npos)
            return std::nullopt;
        return line.substr(p + label.size());
    };
    if (auto rest = after("Wind:"))
        w.Wind = ValueOf(ShortenWind(*rest));
    if (auto rest = after("Visibility:"))
        w.Visibility = ValueOf(ReplaceAll(*rest, ":0", ""));
    if (auto rest = after("Sky conditions:"))
        w.SkyConditions = CapitalizeWords(ValueOf(*rest));
    if (auto rest = after("Weather:"))
        w.Weather = CapitalizeWords(ValueOf(*rest));
    if (auto rest = after("Temperature:"))
        w.Temperature = ValueOf(MarkDegrees(*rest));
    if (auto rest = after("Dew Point:"))
        w.DewPoint = ValueOf(*rest);
    if (auto rest = after("Relative Humidity:"))
        w.RelativeHumidity = ValueOf(*rest);
    if (auto rest = after("Pressure (altimeter):"))
        w.Pressure = ValueOf(*rest);
}

WeatherReport AllNotAvailable() {
    return WeatherReport{kNotAvailable, kNotAvailable, kNotAvailable, kNotAvailable, kNotAvailable,
                         kNotAvailable, kNotAvailable, kNotAvailable, kNotAvailable, kNotAvailable};
}

} // namespace

WeatherReport ParseWeatherReport(const std::vector<std::string>& lines) {
    WeatherReport w = AllNotAvailable();
    if (lines.size() < 5)
        return w;
    w.Location = lines[0];
    w.ObservationTime = lines[1];
    for (const std::string& line : lines)
        ParseLine(line, w);
    return w;
}

WeatherReport ParseWeatherReportText(std::string_view text) {
    return ParseWeatherReport(ReportLines(text));
}

bool IsDecodedReport(std::string_view text) {
    const std::vector<std::string> lines = ReportLines(text);
    if (lines.size() < 5)
        return false;
    return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return std::any_of(std::begin(kLabels), std::end(kLabels),
                           [&](std::string_view label) { return line.find(label) != std::string::npos; });
    });
}

void ReadWeatherReport(AppContext& ctx) {
    ctx.Report = AllNotAvailable();
    const auto file = std::filesystem::path(ctx.TempFolder) / kReportFileName;
    // Only a download of at most kMaxReportBytes is ever stored here, so
    // anything else in its place is refused without waiting on it.
    ctx.Report = ParseWeatherReportText(ReadRegularFile(file, kMaxReportBytes));
}

std::string WeatherSummary(std::string_view preText, std::string_view cityState, const WeatherReport& r) {
    std::string s;
    s.append(preText).append(" ").append(cityState).append(" ").append(r.SkyConditions).append(", ");
    if (r.Weather != kNotAvailable)
        s.append(r.Weather).append(" ");
    s.append(r.Temperature).append(" Wind:").append(r.Wind);
    return s;
}

std::string WeatherSummary(const AppContext& ctx, std::string_view preText) {
    return WeatherSummary(preText, ctx.AppSettings.CityState, ctx.Report);
}

} // namespace nimbrel
