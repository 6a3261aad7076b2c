/*
 * Builds the three report sources, each pairing a request with a way of reading its answer.
 * PrepareRequest fills in the address and user agent from the AppContext, and ReportOf later turns
 * the body into decoded report text or nothing. The decoded folder's body passes through unchanged
 * once IsDecodedReport accepts it, while the two raw sources share DecodedRawReport. The sources
 * hold no state of their own.
 */
#include "weather/ReportSources.h"

#include "core/Data.h"
#include "core/Text.h"
#include "weather/MetarDecoder.h"
#include "weather/ReportParser.h"
#include "weather/StationNames.h"
#include "weather/WeatherDownloadRequest.h"

namespace nimbrel {

namespace {

// The first report of the answer, decoded, when it is the configured
// station's and decodes to a report the parser reads.
std::optional<std::string> DecodedRawReport(const AppContext& ctx, std::string_view body) {
    const std::vector<RawReport> reports = ReadRawReports(body);
    // Reports come newest first.
    if (reports.empty() || !SameTextIgnoringCase(StationOf(reports.front()), ctx.AppSettings.StationID))
        return std::nullopt;
    // Refers into the local vector, which must therefore outlive every use below.
    const RawReport& newest = reports.front();
    StationNames names(ctx.AppDir);
    std::string decoded = DecodeMetar(newest, names.StationLine(StationOf(newest)), metar::UtcNow());
    // Decoded text has to pass the same test as a downloaded decoded file: at least five lines and
    // a label the parser knows.
    if (!IsDecodedReport(decoded))
        return std::nullopt;
    return decoded;
}

class DecodedFolder final : public ReportSource {
  public:
    std::string Name() const override { return "decoded folder"; }
    void PrepareRequest(const AppContext& ctx, HttpRequestSettings& request) const override {
        request.Url = WeatherRequestUrl(ctx);
        request.UserAgent = UserAgentText(ctx);
    }
    std::optional<std::string> ReportOf(const AppContext&, std::string_view body) const override {
        if (!IsDecodedReport(body))
            return std::nullopt;
        return std::string(body);
    }
};

class RawFolder final : public ReportSource {
  public:
    std::string Name() const override { return "raw folder"; }
    void PrepareRequest(const AppContext& ctx, HttpRequestSettings& request) const override {
        // The identifier is encoded so that an odd character in the setting cannot alter the rest
        // of the path.
        request.Url = ctx.Service.RawServiceAddress + PercentEncodePathSegment(ctx.AppSettings.StationID) +
                      kReportSuffix;
        request.UserAgent = UserAgentText(ctx);
    }
    std::optional<std::string> ReportOf(const AppContext& ctx, std::string_view body) const override {
        return DecodedRawReport(ctx, body);
    }
};

class AviationWeather final : public ReportSource {
  public:
    std::string Name() const override { return "aviation weather service"; }
    void PrepareRequest(const AppContext& ctx, HttpRequestSettings& request) const override {
        const std::string& address = ctx.Service.AviationWeatherAddress;
        // An address that already carries a query is extended with '&': "data?x=1" becomes
        // "data?x=1&ids=KEET&format=raw", while "data" becomes "data?ids=KEET&format=raw".
        const char separator = address.find('?') == std::string::npos ? '?' : '&';
        request.Url = address + separator + "ids=" + PercentEncodePathSegment(ctx.AppSettings.StationID) +
                      "&format=raw";
        request.UserAgent = ProgramUserAgent(ctx);
    }
    std::optional<std::string> ReportOf(const AppContext& ctx, std::string_view body) const override {
        return DecodedRawReport(ctx, body);
    }
};

} // namespace

std::unique_ptr<ReportSource> DecodedFolderSource() {
    return std::make_unique<DecodedFolder>();
}
std::unique_ptr<ReportSource> RawFolderSource() {
    return std::make_unique<RawFolder>();
}
std::unique_ptr<ReportSource> AviationWeatherSource() {
    return std::make_unique<AviationWeather>();
}

ReportSources StandardReportSources() {
    // The elements are move-only, so a braced list, which copies, would not compile; hence the
    // separate pushes.
    ReportSources sources;
    sources.push_back(DecodedFolderSource());
    sources.push_back(RawFolderSource());
    sources.push_back(AviationWeatherSource());
    return sources;
}

std::string ProgramUserAgent(const AppContext& ctx) {
    return std::string("Nimbrel/") + NIMBREL_DECIMAL_VERSION + " (+" + ctx.Service.HomePageAddress + ")";
}

} // namespace nimbrel
