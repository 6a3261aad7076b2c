/*
 * Parses one report file and prints its fields, followed by the summary line, without making any
 * signature.
 */
#include <filesystem>
#include <iostream>

#include "cli/CliApp.h"
#include "cli/Commands.h"
#include "core/HttpClient.h"
#include "core/Settings.h"
#include "platform/TextFile.h"
#include "weather/ReportParser.h"

namespace nimbrel {

// A label is printed even when its field is empty.
void PrintWeatherReport(const WeatherReport& w, std::ostream& out) {
    out << "Location: " << w.Location << '\n'
        << "ObservationTime: " << w.ObservationTime << '\n'
        << "Wind: " << w.Wind << '\n'
        << "Visibility: " << w.Visibility << '\n'
        << "SkyConditions: " << w.SkyConditions << '\n'
        << "Weather: " << w.Weather << '\n'
        << "Temperature: " << w.Temperature << '\n'
        << "DewPoint: " << w.DewPoint << '\n'
        << "RelativeHumidity: " << w.RelativeHumidity << '\n'
        << "Pressure: " << w.Pressure << '\n';
}

int RunParseCommand(const Args& args) {
    if (args.size() != 1)
        return UsageError("usage: nimbrel-cli parse FILE");
    CliApp app;
    AppContext& ctx = app.Context();
    // Needed for PreText: without it the summary would be given the built-in "Currently in"
    // instead of the user's text.
    LoadSettings(ctx);
    // The report is kept in the context because WeatherSummary gets no report of its own, only ctx
    // and the leading text.
    ctx.Report = ParseWeatherReportText(ReadFileWithin(args[0], kMaxReportBytes));
    PrintWeatherReport(ctx.Report, std::cout);
    std::cout << "Summary: " << WeatherSummary(ctx, ctx.AppSettings.PreText) << '\n';
    return kExitOk;
}

} // namespace nimbrel
