#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/AppContext.h"
#include "core/HttpClient.h"

namespace nimbrel {

// One place the configured station's report can be fetched from: what to
// ask it, and how its answer becomes the decoded report the program stores.
// The download asks its sources in turn and handles every outcome itself.
class ReportSource {
  public:
    virtual ~ReportSource() = default;

    // How nimbrel-cli fetch names the source that served.
    virtual std::string Name() const = 0;
    // The address and user agent of the request; the download adds the
    // referrer and the connection, the same for every source.
    virtual void PrepareRequest(const AppContext& ctx, HttpRequestSettings& request) const = 0;
    // The decoded report the answer gives for the configured station; none
    // when it holds no report for it.
    virtual std::optional<std::string> ReportOf(const AppContext& ctx, std::string_view body) const = 0;
};

using ReportSources = std::vector<std::unique_ptr<ReportSource>>;

// The weather service's decoded folder (WeatherServiceAddress): its file
// is the report as it stands.
std::unique_ptr<ReportSource> DecodedFolderSource();
// The same server's raw folder (RawServiceAddress), decoded here.
std::unique_ptr<ReportSource> RawFolderSource();
// The aviation weather service's data interface (AviationWeatherAddress),
// asked for raw reports, decoded here; the newest one is used.
std::unique_ptr<ReportSource> AviationWeatherSource();

// The three, in the order the download asks them.
ReportSources StandardReportSources();

// "Nimbrel/" + the version + the home page, as the aviation weather service
// asks its clients to name themselves.
std::string ProgramUserAgent(const AppContext& ctx);

} // namespace nimbrel
