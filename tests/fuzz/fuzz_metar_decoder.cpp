// A service's answer with raw reports, as the download and nimbrel-cli
// decode read and decode it.
#include <algorithm>
#include <array>

#include "core/Text.h"
#include "tests/fuzz/FuzzCheck.h"
#include "weather/MetarDecoder.h"
#include "weather/ReportParser.h"
#include "weather/StationNames.h"

using namespace nimbrel;
using fuzz::Check;

namespace {

// Each label includes its trailing blank. A new kind of line in the decoder's output needs an
// entry here, or decoded-line-labelled fails.
constexpr std::array<std::string_view, 14> kLabels{"Wind: ",
                                                   "Visibility: ",
                                                   "Sky conditions: ",
                                                   "Weather: ",
                                                   "Precipitation last hour: ",
                                                   "Temperature: ",
                                                   "Windchill: ",
                                                   "Heat index: ",
                                                   "Dew Point: ",
                                                   "Relative Humidity: ",
                                                   "Pressure (altimeter): ",
                                                   "Pressure tendency: ",
                                                   "ob: ",
                                                   "cycle: "};

// Reports past this many in one answer are never decoded by the program.
constexpr std::size_t kReportsDecoded = 4;

bool IsLabelled(std::string_view line) {
    for (const std::string_view label : kLabels)
        if (line.starts_with(label))
            return true;
    return false;
}

// "Mon DD, YYYY - hh:mm AM EST / YYYY.MM.DD HHMM UTC"
bool IsDateLine(std::string_view line) {
    // The length is tested first, so the substr calls stay in range. The date fills 0 to 11, the
    // dash 12 to 14, the time 15 to 22 and the zone with its blanks 23 to 27; the digits
    // themselves are not checked.
    return line.size() == 49 && line.substr(12, 3) == " - " && line.ends_with(" UTC") &&
           (line.substr(23, 5) == " EST " || line.substr(23, 5) == " EDT ");
}

// Checks the shape of the text first, then parses it and compares the fields with the lines, so a
// disagreement between decoder and parser shows up as well.
void CheckDecoded(const RawReport& report, const std::string& stationLine, const std::string& decoded) {
    const std::vector<std::string> lines = SplitLines(decoded);
    Check(lines.size() >= 4, "decoded-has-station-date-ob-cycle", decoded);
    // Four lines need four breaks; with breaks only between them there would be three.
    Check(std::count(decoded.begin(), decoded.end(), '\n') == static_cast<std::ptrdiff_t>(lines.size()),
          "decoded-lines-end-with-lf", decoded);
    Check(lines[0] == stationLine, "decoded-station-line", lines[0]);
    Check(IsDateLine(lines[1]), "decoded-date-line", lines[1]);
    // Starts at 2 because the station and date lines carry no label.
    for (std::size_t i = 2; i < lines.size(); ++i)
        Check(IsLabelled(lines[i]), "decoded-line-labelled", lines[i]);
    for (const std::string& line : lines)
        Check(IsValidUtf8(line), "decoded-line-utf8", line);
    // Every group yields a bounded text; the ob: line repeats the report,
    // of which the decoder reads 4 KiB at most.
    const std::size_t read = std::min<std::size_t>(report.Metar.size(), 4096);
    // A report of 100 bytes may give 4224 bytes plus the station line; from 4096 bytes on, the
    // limit stays at 132096 plus that line.
    Check(decoded.size() <= 32 * read + 1024 + stationLine.size(), "decoded-bounded-by-input", decoded);

    const WeatherReport parsed = ParseWeatherReportText(decoded);
    // The four required lines alone leave no weather line to compare.
    if (lines.size() < 5)
        return;
    Check(parsed.Location == lines[0] && parsed.ObservationTime == lines[1], "parser-reads-first-lines");
    // The pointers refer to members of parsed, which must outlive this table. Labels without an
    // entry here are not compared.
    const std::array<std::pair<std::string_view, const std::string*>, 8> fields{{
        {"Wind: ", &parsed.Wind},
        {"Visibility: ", &parsed.Visibility},
        {"Sky conditions: ", &parsed.SkyConditions},
        {"Weather: ", &parsed.Weather},
        {"Temperature: ", &parsed.Temperature},
        {"Dew Point: ", &parsed.DewPoint},
        {"Relative Humidity: ", &parsed.RelativeHumidity},
        {"Pressure (altimeter): ", &parsed.Pressure},
    }};
    for (const auto& labelled : fields) {
        const std::string_view label = labelled.first;
        // Skips the first two lines, so a station name that happens to begin with a label does not
        // count as a field.
        const bool present = std::any_of(lines.begin() + 2, lines.end(), [label](const std::string& line) {
            return line.starts_with(label);
        });
        // Works both ways: a line that is present must fill its field, and an absent one must
        // leave it at kNotAvailable. The value itself is not compared.
        Check(present == (*labelled.second != kNotAvailable), "parser-reads-decoded-lines", label);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Static, so one object serves all inputs of the run instead of being built for each.
    static StationNames names(NIMBREL_SOURCE_DATA_DIR);
    // A fixed time keeps the result dependent on the input alone, so a failing input fails again
    // when replayed.
    const metar::UtcTime now{2027, 1, 4, 6, 0};
    const std::vector<RawReport> reports = ReadRawReports(fuzz::AsText(data, size));
    for (std::size_t i = 0; i < reports.size() && i < kReportsDecoded; ++i) {
        const RawReport& report = reports[i];
        const std::string stationLine = names.StationLine(StationOf(report));
        const std::string decoded = DecodeMetar(report, stationLine, now);
        CheckDecoded(report, stationLine, decoded);
        // Decoding the same report twice exposes any state that one call leaves behind for the
        // next.
        Check(DecodeMetar(report, stationLine, now) == decoded, "decoding-deterministic", decoded);
    }
    return 0;
}
