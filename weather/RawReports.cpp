#include <algorithm>

#include "core/Text.h"
#include "weather/MetarDecoder.h"
#include "weather/MetarGroups.h"

namespace nimbrel {

namespace {

using metar::IsDigits;
using metar::IsStationIdentifier;

std::string_view FirstGroup(std::string_view line) {
    line = Trimmed(line);
    return line.substr(0, line.find_first_of(" \t"));
}

std::string_view AfterFirstGroup(std::string_view line) {
    line = Trimmed(line);
    const std::size_t blank = line.find_first_of(" \t");
    return blank == std::string_view::npos ? std::string_view() : Trimmed(line.substr(blank));
}

bool IsReportKind(std::string_view group) {
    return group == "METAR" || group == "SPECI";
}

std::string_view WithoutLeadingBlanks(std::string_view line) {
    const std::size_t start = line.find_first_not_of(" \t");
    return start == std::string_view::npos ? std::string_view() : line.substr(start);
}

// The line without a leading "METAR" or "SPECI", as it stands otherwise:
// the decoded text echoes the report exactly.
std::string_view WithoutKind(std::string_view line) {
    line = WithoutLeadingBlanks(line);
    if (!IsReportKind(FirstGroup(line)))
        return line;
    return WithoutLeadingBlanks(line.substr(FirstGroup(line).size()));
}

bool IsTimeGroup(std::string_view group) {
    return group.size() == 7 && group.back() == 'Z' && IsDigits(group.substr(0, 6));
}

// A line that opens a report: its kind, or a station followed by its time.
bool OpensReport(std::string_view line) {
    if (IsReportKind(FirstGroup(line)))
        return IsStationIdentifier(FirstGroup(AfterFirstGroup(line)));
    return IsStationIdentifier(FirstGroup(line)) && IsTimeGroup(FirstGroup(AfterFirstGroup(line)));
}

// The first report may be one whose time group is garbled: a station
// identifier is enough to start it.
bool OpensFirstReport(std::string_view line) {
    return OpensReport(line) || IsStationIdentifier(FirstGroup(line));
}

void Append(std::string& metar, std::string_view part) {
    if (part.empty())
        return;
    if (!metar.empty())
        metar += ' ';
    metar += part;
}

std::vector<RawReport> ReadReportLines(const std::vector<std::string>& lines, std::size_t first,
                                       const std::optional<metar::UtcTime>& filedAt) {
    std::vector<RawReport> reports;
    for (std::size_t i = first; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (Trimmed(line).empty())
            continue;
        const bool opens = reports.empty() ? OpensFirstReport(line) : OpensReport(line) && !filedAt;
        if (opens)
            reports.push_back(RawReport{std::string(WithoutKind(line)), filedAt});
        else if (!reports.empty())
            Append(reports.back().Metar, WithoutLeadingBlanks(line));
    }
    return reports;
}

} // namespace

std::vector<RawReport> ReadRawReports(std::string_view text) {
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
        text = text.substr(0, nul);
    const std::vector<std::string> lines = SplitLines(text);
    const auto firstText = std::find_if(lines.begin(), lines.end(),
                                        [](const std::string& line) { return !Trimmed(line).empty(); });
    if (firstText == lines.end())
        return {};
    const auto first = static_cast<std::size_t>(firstText - lines.begin());
    // The raw folder's file: one report, filed under its date line.
    if (const auto filedAt = metar::ParseRawDateLine(Trimmed(*firstText)))
        return ReadReportLines(lines, first + 1, filedAt);
    return ReadReportLines(lines, first, std::nullopt);
}

std::string StationOf(const RawReport& report) {
    return std::string(FirstGroup(report.Metar));
}

} // namespace nimbrel
