/*
 * Runs a weather download against one local server that plays three sources and checks the order
 * they are asked in: the decoded folder, then the raw folder, then the aviation weather service. A
 * test sets an answer per path prefix, calls Fetch() and compares the outcomes, the requests the
 * server recorded, the stored report and the signature run. Answers and settings have to be in
 * place before Fetch(). A source that fails passes the turn to the next; when none serves, the old
 * report and the pending signature request stay.
 */
#include <gtest/gtest.h>

#include "tests/platform_qt/DownloadFixture.h"
#include "weather/ReportParser.h"

namespace nimbrel::test {
namespace {

using Path = const char*;
constexpr Path kDecoded = FakeHttpServer::kDecodedPath;
constexpr Path kRaw = FakeHttpServer::kRawPath;
constexpr Path kAviation = FakeHttpServer::kAviationPath;

// The raw report of the observation that dl_KEET.TXT decodes, as each
// service sends it.
const std::string kRawKeet =
    "2010/01/17 11:53\nKEET 171153Z AUTO 21008G15KT 180V260 3SM -RA BR OVC008 11/09 A2961 "
    "RMK AO2 RAB30 SLP027 P0001 60003 70059 T01060094 10150 20106 53011\n";

// One server plays the decoded folder, the raw folder and the aviation
// weather service.
class FallbackTest : public DownloadFixture {
  protected:
    // A raw report carries just the station code KEET; the entry here matches the place name
    // expected after a raw download, "Alabaster, Alabama (KEET)".
    FallbackTest() {
        WriteFile(h.AppDirPath() / "nws_us.txt", "*Alabama\r\nKEET^Alabaster\r\n");
        WriteFile(h.AppDirPath() / "nws_int.txt", "*Albania\r\nLATI^Tirana\r\n");
        WriteFile(ReportFile(), "an older report");
        // The summary the signatures get, made when they are.
        duringSignature = [this] { signedSummary = WeatherSummary(h.ctx, h.ctx.AppSettings.PreText); };
        // Left pending so that a successful download also makes signatures; after a failed one the
        // flag must still be set.
        h.ctx.Requests.SignatureRequested = true;
    }

    // Builds the expected summary from a report's text with the same settings the context uses, so
    // a raw download can be compared with the decoded report without a fixed string.
    std::string SummaryOf(const std::string& report) const {
        return WeatherSummary(h.ctx.AppSettings.PreText, h.ctx.AppSettings.CityState,
                              ParseWeatherReportText(report));
    }

    // Stays empty until a signature run; its value shows which weather the context held at that
    // moment.
    std::string signedSummary;
};

TEST_F(FallbackTest, HealthyDecodedFolderIsTheOnlySourceAsked) {
    // Both folders could serve, so the total of one request proves that the raw one was left
    // alone.
    server.AnswerAt(kDecoded, 200, keet);
    server.AnswerAt(kRaw, 200, kRawKeet);
    Fetch();
    EXPECT_EQ(outcomes, std::vector<bool>{true});
    EXPECT_EQ(server.requests.size(), 1u);
    EXPECT_EQ(server.RequestsAt(kDecoded).size(), 1u);
    EXPECT_EQ(ReadFile(ReportFile()), keet);
    EXPECT_EQ(download.ServedBy(), "decoded folder");
}

struct DecodedFailure {
    const char* name;
    std::function<void(FakeHttpServer&)> arrange;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const DecodedFailure& failure, std::ostream* out) {
    *out << failure.name;
}

class RawFolderFallbackTest : public FallbackTest, public ::testing::WithParamInterface<DecodedFailure> {};

TEST_P(RawFolderFallbackTest, RawFolderServesTheSameWeather) {
    GetParam().arrange(server);
    server.AnswerAt(kRaw, 200, kRawKeet);
    // A fetch that went past the raw folder would fail here instead of passing by luck.
    server.AnswerAt(kAviation, 500, "");
    Fetch();

    EXPECT_EQ(outcomes, std::vector<bool>{true});
    EXPECT_EQ(download.ServedBy(), "raw folder");
    ASSERT_EQ(server.RequestsAt(kRaw).size(), 1u);
    EXPECT_EQ(server.RequestsAt(kRaw)[0].target, std::string(kRaw) + "KEET.TXT");
    EXPECT_TRUE(server.RequestsAt(kAviation).empty());
    // The size shown is that of the raw text received, not of the decoded report stored in its
    // place.
    EXPECT_EQ(h.view.statusTexts,
              std::vector<std::string>{"Weather Successfully downloaded " + std::to_string(kRawKeet.size()) +
                                       " bytes at:09:30:15"});
    EXPECT_EQ(signatures, 1);
    EXPECT_EQ(signedSummary, SummaryOf(keet));
    // weather.dat is a decoded report: it reads back as the stored report.
    const std::string stored = ReadFile(ReportFile());
    EXPECT_TRUE(IsDecodedReport(stored));
    const WeatherReport readBack = ParseWeatherReportText(stored);
    EXPECT_EQ(readBack.Location, "Alabaster, Alabama (KEET)");
    EXPECT_EQ(readBack.Temperature, h.ctx.Report.Temperature);
    EXPECT_EQ(readBack.Wind, ParseWeatherReportText(keet).Wind);
    EXPECT_EQ(readBack.Pressure, ParseWeatherReportText(keet).Pressure);
}

// Status 200 alone is not success: the maintenance page must be turned down for its content.
// NoAnswer keeps the connection open in silence, so that case moves on only once the download
// gives up waiting.
INSTANTIATE_TEST_SUITE_P(
    DecodedFolder, RawFolderFallbackTest,
    ::testing::Values(
        DecodedFailure{"NotFound", [](FakeHttpServer& s) { s.AnswerAt(kDecoded, 404, "<h1>404</h1>"); }},
        DecodedFailure{"Unavailable", [](FakeHttpServer& s) { s.AnswerAt(kDecoded, 503, ""); }},
        DecodedFailure{"GarbageAsSuccess",
                       [](FakeHttpServer& s) { s.AnswerAt(kDecoded, 200, "<html>maintenance</html>"); }},
        DecodedFailure{"NoAnswer", [](FakeHttpServer& s) { s.BehaveAt(kDecoded, Behaviour::NoAnswer); }}),
    [](const ::testing::TestParamInfo<DecodedFailure>& p) { return std::string(p.param.name); });

TEST_F(FallbackTest, AviationServiceServesItsNewestReportWhenBothFoldersAreDown) {
    server.AnswerAt(kDecoded, 404, "");
    // The text starts like a real report but ends before the announced length, so it must count as
    // a failure and not be parsed.
    server.BehaveAt(kRaw, Behaviour::CutBody, 200, "2010/01/17 11:53\nKEET 1711");
    // Newest first: 171253Z is 12:53 UTC on the 17th, an hour after 171153Z. Clear and calm can
    // come only from the first line, as the second has overcast and wind.
    server.AnswerAt(kAviation, 200,
                    "METAR KEET 171253Z 00000KT 10SM CLR 12/09 A2962\n"
                    "METAR KEET 171153Z AUTO 21008G15KT 3SM -RA BR OVC008 11/09 A2961\n");
    Fetch();

    EXPECT_EQ(outcomes, std::vector<bool>{true});
    EXPECT_EQ(download.ServedBy(), "aviation weather service");
    EXPECT_EQ(h.ctx.Report.SkyConditions, "Clear");
    EXPECT_EQ(h.ctx.Report.Wind, "Calm");
    ASSERT_EQ(server.RequestsAt(kAviation).size(), 1u);
    const ReceivedRequest asked = server.RequestsAt(kAviation)[0];
    EXPECT_EQ(asked.target, std::string(kAviation) + "?ids=KEET&format=raw");
    EXPECT_EQ(asked.headers.at("user-agent"),
              "Nimbrel/" NIMBREL_DECIMAL_VERSION " (+https://velmaro.net/nimbrel/)");
}

TEST_F(FallbackTest, NoSourceServingChangesNothingAndShowsTheDecodedFoldersText) {
    server.AnswerAt(kDecoded, 404, "");
    server.AnswerAt(kRaw, 503, "");
    // Success with an empty body counts as a failure too.
    server.AnswerAt(kAviation, 200, "");
    h.ctx.Report.Temperature = "kept";
    Fetch();

    EXPECT_EQ(outcomes, std::vector<bool>{false});
    // The text is that of the first source's 404; the raw folder's later 503 does not replace it.
    EXPECT_EQ(h.view.statusTexts, std::vector<std::string>{"HTTP Error #404: Document not found"});
    EXPECT_EQ(server.requests.size(), 3u);
    EXPECT_EQ(ReadFile(ReportFile()), "an older report");
    EXPECT_EQ(h.ctx.Report.Temperature, "kept");
    EXPECT_EQ(signatures, 0);
    EXPECT_TRUE(h.ctx.Requests.SignatureRequested);
}

// The proxy of the settings carries every source's request.
TEST_F(FallbackTest, ProxySettingsApplyToEverySource) {
    h.ctx.AppSettings.ConnectType = 2;
    h.ctx.AppSettings.ProxyServer = "127.0.0.1";
    h.ctx.AppSettings.ProxyPort = server.Port();
    // Names under .test are reserved and do not resolve, so these requests can reach the server
    // only through the proxy, which gets the whole URL as target.
    h.ctx.Service.WeatherServiceAddress = "http://decoded.test/folder/";
    h.ctx.Service.RawServiceAddress = "http://raw.test/stations/";
    h.ctx.Service.AviationWeatherAddress = "http://aviation.test/api/data/metar";
    // Refusing each request makes the download go through the three sources.
    server.Answer(503, "");
    Fetch();
    ASSERT_EQ(server.requests.size(), 3u);
    EXPECT_EQ(server.requests[0].target, "http://decoded.test/folder/KEET.TXT");
    EXPECT_EQ(server.requests[1].target, "http://raw.test/stations/KEET.TXT");
    EXPECT_EQ(server.requests[2].target, "http://aviation.test/api/data/metar?ids=KEET&format=raw");
}

} // namespace
} // namespace nimbrel::test
