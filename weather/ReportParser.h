#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/AppContext.h"

namespace nimbrel {

inline constexpr const char* kNotAvailable = "N/A";
inline constexpr const char* kReportFileName = "weather.dat";

// Reads TempFolder/weather.dat into ctx.Report. When the file cannot be
// read (also when it is no regular file or larger than kMaxReportBytes)
// every field is already "N/A" as the error propagates.
void ReadWeatherReport(AppContext& ctx);

// The report of a file's lines; fewer than five lines give all "N/A".
WeatherReport ParseWeatherReport(const std::vector<std::string>& lines);
// The report of a file's text; a zero byte ends the text.
WeatherReport ParseWeatherReportText(std::string_view text);

// Whether a downloaded body is a decoded report at all: five lines or more,
// one of them holding a label the parser knows. Anything else (an error page
// sent as a success, binary garbage) must not replace the stored report.
bool IsDecodedReport(std::string_view text);

// The one-line summary from a pre-text, the location name and a report.
std::string WeatherSummary(std::string_view preText, std::string_view cityState, const WeatherReport& report);
std::string WeatherSummary(const AppContext& ctx, std::string_view preText);

} // namespace nimbrel
