#include "weather/ReportParser.h"

#include <filesystem>

#include "platform/TextFile.h"

namespace nimbrel {

namespace {

constexpr std::string_view kDegree = "\u00B0";

// The text after a label and the blank that follows it; empty when the line
// ends sooner.
std::string ValueAfter(std::string_view line, std::size_t labelPos, std::string_view label) {
    const std::size_t start = labelPos + label.size() + 1;
    return start < line.size() ? std::string(line.substr(start)) : std::string();
}

std::string ShortenWind(std::string_view line) {
    std::string s = ReplaceAll(line, ":0", "");
    s = ReplaceAll(s, "from the ", "");
    s = ReplaceAll(s, " degrees)", "')");
    s = ReplaceAll(s, " MPH", "mph");
    return ReplaceAll(s, " KT)", "KT)");
}

std::string MarkDegrees(std::string_view line) {
    std::string s = ReplaceAll(line, " F ", "F" + std::string(kDegree));
    s = ReplaceAll(s, ".0F", "F");
    return ReplaceAll(s, " C)", "C" + std::string(kDegree) + ")");
}

void ParseLine(std::string_view line, TWeather& w) {
    if (auto p = line.find("Wind:"); p != std::string_view::npos)
        w.Wind = ValueAfter(ShortenWind(line), p, "Wind:");
    if (auto p = line.find("Visibility:"); p != std::string_view::npos)
        w.Visibility = ValueAfter(ReplaceAll(line, ":0", ""), p, "Visibility:");
    if (auto p = line.find("Sky conditions:"); p != std::string_view::npos)
        w.SkyConditions = CapitalizeWords(ValueAfter(line, p, "Sky conditions:"));
    if (auto p = line.find("Weather:"); p != std::string_view::npos)
        w.Weather = CapitalizeWords(ValueAfter(line, p, "Weather:"));
    if (auto p = line.find("Temperature:"); p != std::string_view::npos)
        w.Temperature = ValueAfter(MarkDegrees(line), p, "Temperature:");
    if (auto p = line.find("Dew Point:"); p != std::string_view::npos)
        w.DewPoint = ValueAfter(line, p, "Dew Point:");
    if (auto p = line.find("Relative Humidity:"); p != std::string_view::npos)
        w.RelativeHumidity = ValueAfter(line, p, "Relative Humidity:");
    if (auto p = line.find("Pressure (altimeter):"); p != std::string_view::npos)
        w.Pressure = ValueAfter(line, p, "Pressure (altimeter):");
}

TWeather AllNotAvailable() {
    return TWeather{kNotAvailable, kNotAvailable, kNotAvailable, kNotAvailable, kNotAvailable,
                    kNotAvailable, kNotAvailable, kNotAvailable, kNotAvailable, kNotAvailable};
}

} // namespace

std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view replacement) {
    if (find.empty())
        return std::string(text);
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find(find); at != std::string_view::npos; at = text.find(find, from)) {
        out.append(text.substr(from, at - from));
        out.append(replacement);
        from = at + find.size();
    }
    out.append(text.substr(from));
    return out;
}

std::string CapitalizeWords(std::string_view text) {
    std::string s(text);
    auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = (i == 0 || s[i - 1] == ' ') ? upper(s[i]) : lower(s[i]);
    return s;
}

TWeather ParseWeatherReport(const std::vector<std::string>& lines) {
    TWeather w = AllNotAvailable();
    if (lines.size() < 5)
        return w;
    w.Location = lines[0];
    w.ObservationTime = lines[1];
    for (const std::string& line : lines)
        ParseLine(line, w);
    return w;
}

TWeather ParseWeatherReportText(std::string_view text) {
    if (auto nul = text.find('\0'); nul != std::string_view::npos)
        text = text.substr(0, nul);
    return ParseWeatherReport(SplitLines(DecodeText(text)));
}

void ReadWeatherReport(AppContext& ctx) {
    ctx.WeatherReport = AllNotAvailable();
    const auto file = std::filesystem::path(ctx.TempFolder) / kReportFileName;
    ctx.WeatherReport = ParseWeatherReportText(ReadFileBytes(file));
}

std::string WeatherSummary(std::string_view preText, std::string_view cityState, const TWeather& r) {
    std::string s;
    s.append(preText).append(" ").append(cityState).append(" ").append(r.SkyConditions).append(", ");
    if (r.Weather != kNotAvailable)
        s.append(r.Weather).append(" ");
    s.append(r.Temperature).append(" Wind:").append(r.Wind);
    return s;
}

std::string WeatherSummary(const AppContext& ctx, std::string_view preText) {
    return WeatherSummary(preText, ctx.AppSettings.CityState, ctx.WeatherReport);
}

} // namespace nimbrel
