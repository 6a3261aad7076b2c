#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "weather/MetarDate.h"

namespace nimbrel {

// One raw report as a service sends it: the METAR and, from the raw
// folder, the date line it is filed under.
struct RawReport {
    std::string Metar;
    std::optional<metar::UtcTime> FiledAt;
};

// The reports a service's answer holds, in the order sent: the raw
// folder's form (a "YYYY/MM/DD HH:MM" line, then the METAR, possibly over
// several lines), the aviation weather service's ("METAR ..." or
// "SPECI ..." lines, newest first) or bare METAR lines. Empty when the text
// holds no METAR.
std::vector<RawReport> ReadRawReports(std::string_view text);

// The station identifier of a METAR, as sent; empty without one.
std::string StationOf(const RawReport& report);

// The report in the decoded folder's text, line for line as the weather
// service writes it: the station line given, the date line, the decoded
// lines that the METAR has data for, "ob:" and "cycle:", each line ended by
// LF. Reports without a date line are dated in the month of `now`. Only the
// first 4 KiB of a report are read: the decoded text stays far below the
// download's limit whatever the report holds.
std::string DecodeMetar(const RawReport& report, std::string_view stationLine, const metar::UtcTime& now);

} // namespace nimbrel
