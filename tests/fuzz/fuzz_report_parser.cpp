// A downloaded report, as the parser and the summary line take it.
#include <array>

#include "platform/TextFile.h"
#include "signature/HtmlEscape.h"
#include "tests/fuzz/FuzzCheck.h"
#include "weather/ReportParser.h"

using namespace nimbrel;
using fuzz::Check;

namespace {

// The pointers lead into the given report, so it must outlive the array; both callers pass a named
// variable, not a temporary.
std::array<const std::string*, 10> Fields(const WeatherReport& w) {
    return {&w.Location, &w.ObservationTime, &w.Wind,     &w.Visibility,       &w.SkyConditions,
            &w.Weather,  &w.Temperature,     &w.DewPoint, &w.RelativeHumidity, &w.Pressure};
}

// Markup in a value must come out as character references.
bool FreeOfMarkup(std::string_view escaped) {
    // An ampersand is let through because character references start with one: "&lt;" passes, a
    // bare "<" fails.
    return escaped.find_first_of("<>\"") == std::string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const WeatherReport report = ParseWeatherReportText(fuzz::AsText(data, size));
    for (const std::string* value : Fields(report)) {
        Check(!fuzz::ContainsLineBreak(*value), "report-value-one-line", *value);
        Check(IsValidUtf8(*value), "report-value-utf8", *value);
    }
    // The fixed words hold no line break, so one in the summary must come from the report or from
    // the joining.
    const std::string summary = WeatherSummary("Currently in", "Alabaster, Alabama", report);
    Check(!fuzz::ContainsLineBreak(summary), "summary-one-line", summary);

    // Escaping works on a copy, after the raw values were checked above.
    const WeatherReport escaped = HtmlEscaped(report);
    for (const std::string* value : Fields(escaped))
        Check(FreeOfMarkup(*value), "report-value-html-escaped", *value);
    return 0;
}
