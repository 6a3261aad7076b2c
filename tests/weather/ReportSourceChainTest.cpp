/*
 * Walks one weather download through its three report sources in turn: the decoded folder, the raw
 * folder, then the aviation weather service. The fake HTTP client holds each transfer open until a
 * test calls Complete or End. A transfer that ends without a usable report starts the next source
 * inside that same call, so http.started grows at once. The outcome callback fires once for the
 * whole chain, not once per transfer, and ServedBy names the source that delivered.
 */
#include <gtest/gtest.h>

#include "core/Settings.h"
#include "tests/TestSupport.h"
#include "weather/ReportParser.h"
#include "weather/WeatherDownload.h"

namespace nimbrel::test {
namespace {
namespace fs = std::filesystem;

// The download with its three sources, every transfer ended by hand.
class ReportSourceChainTest : public ::testing::Test {
  protected:
    // The settings go into the store before LoadSettings, because the download works from the
    // context that LoadSettings fills. The station lists name KEET's place, which a raw report
    // does not carry itself.
    ReportSourceChainTest() {
        WriteFile(h.AppDirPath() / "nws_us.txt", "*Alabama\r\nKEET^Alabaster\r\n");
        WriteFile(h.AppDirPath() / "nws_int.txt", "*Albania\r\nLATI^Tirana\r\n");
        h.store.WriteString(kSettingsKey, "WeatherServiceAddress", "http://127.0.0.1:9/decoded/");
        h.store.WriteString(kSettingsKey, "RawServiceAddress", "http://127.0.0.1:9/stations/");
        h.store.WriteString(kSettingsKey, "AviationWeatherAddress", "http://127.0.0.1:9/api/data/metar");
        h.store.WriteString(kSettingsKey, "HomePageAddress", "http://home.test/");
        LoadSettings(h.ctx);
        download.SetOnOutcome([this](bool completed) { outcomes.push_back(completed); });
        // Gives the tests something to find again: a served download must replace this text and a
        // failed one must leave it.
        WriteFile(ReportFile(), "an older report");
    }

    fs::path ReportFile() const { return fs::path(h.ctx.TempFolder) / "weather.dat"; }
    // The empty check matters because back() on an empty vector is undefined.
    std::string Status() const { return h.view.statusTexts.empty() ? "" : h.view.statusTexts.back(); }
    static void NotFound(HttpListener& l) { l.OnHttpError(404); }

    CoreHarness h;
    FakeHttpClient http;
    int signatures = 0;
    // Counts the runs and reports success in one expression: the first run makes signatures 1, and
    // 1 > 0 is true. The member stands after h and http because members are built in declaration
    // order and it is given both.
    WeatherDownload download{h.ctx, http, [this](AppContext&) { return ++signatures > 0; }};
    std::vector<bool> outcomes;
    const std::string keet = ReadFile(DataFile("dl_KEET.TXT"));
    // The raw report of the observation that dl_KEET.TXT decodes.
    const std::string rawKeet =
        "2010/01/17 11:53\nKEET 171153Z AUTO 21008G15KT 180V260 3SM -RA BR OVC008 11/09 "
        "A2961 RMK AO2 RAB30 SLP027 P0001 60003 70059 T01060094 10150 20106 53011\n";
};

TEST_F(ReportSourceChainTest, HealthyDecodedFolderIsTheOnlySourceAsked) {
    download.StartWeatherDownload();
    http.Complete(keet);
    EXPECT_EQ(http.started.size(), 1u);
    EXPECT_EQ(ReadFile(ReportFile()), keet);
    EXPECT_EQ(download.ServedBy(), "decoded folder");
    EXPECT_EQ(outcomes, std::vector<bool>{true});
}

TEST_F(ReportSourceChainTest, RawFolderServesWhenTheDecodedFolderCannot) {
    // Set before the start, so that the second request shows whether a fallback source follows the
    // same connection settings as the first.
    h.ctx.AppSettings.ConnectType = 1;
    h.ctx.Requests.SignatureRequested = true;
    download.StartWeatherDownload();
    http.End(NotFound);
    ASSERT_EQ(http.started.size(), 2u);
    const HttpRequestSettings& raw = http.started[1];
    EXPECT_EQ(raw.Url, "http://127.0.0.1:9/stations/KEET.TXT");
    EXPECT_EQ(raw.UserAgent, "Nimbrel http://home.test/");
    EXPECT_EQ(raw.Referrer, "http://home.test/");
    EXPECT_EQ(raw.Connection.Mode, ConnectionMode::Direct);
    EXPECT_TRUE(h.view.statusTexts.empty()) << "the first failure is not the outcome";
    http.Complete(rawKeet);

    EXPECT_EQ(outcomes, std::vector<bool>{true});
    EXPECT_EQ(download.ServedBy(), "raw folder");
    // The count is the length of the raw body as received.
    EXPECT_EQ(Status(),
              "Weather Successfully downloaded " + std::to_string(rawKeet.size()) + " bytes at:09:30:15");
    const WeatherReport fromService = ParseWeatherReportText(keet);
    EXPECT_EQ(WeatherSummary(h.ctx, "Currently in"),
              WeatherSummary("Currently in", "Alabaster, Alabama", fromService));
    EXPECT_EQ(h.ctx.Report.Location, "Alabaster, Alabama (KEET)");
    // The stored file must parse to the same temperature as the decoded report. The tenths come
    // from T01060094: 10.6 C is 51.1 F, while the rounded 11 in 11/09 would give 51.8 F.
    EXPECT_EQ(ParseWeatherReportText(ReadFile(ReportFile())).Temperature, fromService.Temperature);
    // A request made before the chain began is served once, by whichever source delivers.
    EXPECT_EQ(signatures, 1);
    EXPECT_FALSE(h.ctx.Requests.SignatureRequested);
}

TEST_F(ReportSourceChainTest, AviationServiceServesWhenBothFoldersCannotWithItsNewestReport) {
    download.StartWeatherDownload();
    http.End([](HttpListener& l) { l.OnHostUnreachable(); });
    // The raw folder answers, but not for this station.
    http.Complete("2010/01/17 11:53\nKXYZ 171153Z 00000KT 10SM CLR 11/09 A2961\n");
    // A transfer that succeeds without a line for KEET counts as a failure of that source, so the
    // third one is asked.
    ASSERT_EQ(http.started.size(), 3u);
    EXPECT_EQ(http.started[2].Url, "http://127.0.0.1:9/api/data/metar?ids=KEET&format=raw");
    EXPECT_EQ(http.started[2].UserAgent, "Nimbrel/" NIMBREL_DECIMAL_VERSION " (+http://home.test/)");
    // The report of 12:53 is clear and calm, the one of 11:53 overcast and windy, so the sky and
    // wind checks below tell which was used.
    http.Complete("METAR KEET 171253Z 00000KT 10SM CLR 12/09 A2962\n"
                  "METAR KEET 171153Z AUTO 21008G15KT 3SM -RA BR OVC008 11/09 A2961\n");

    EXPECT_EQ(outcomes, std::vector<bool>{true});
    EXPECT_EQ(download.ServedBy(), "aviation weather service");
    EXPECT_EQ(h.ctx.Report.SkyConditions, "Clear");
    EXPECT_EQ(h.ctx.Report.Wind, "Calm");
}

// What the decoded folder answered is the outcome when no source serves;
// the others' failures show nothing.
TEST_F(ReportSourceChainTest, NoSourceServingGivesTheDecodedFoldersOutcome) {
    struct Case {
        const char* name;
        void (*decoded)(HttpListener&);
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"404", NotFound, {"HTTP Error #404: Document not found"}},
        {"stall",
         [](HttpListener& l) {
             l.OnDoneInterrupted();
             l.OnConnLost();
         },
         {"On Done Interrupted", "Connection Lost"}},
        {"garbage",
         [](HttpListener& l) { l.OnDone("text/html", 4, "<h1>"); },
         {"The weather service sent no weather report"}},
        {"empty", [](HttpListener& l) { l.OnDone("text/plain", 0, ""); }, {}},
    };
    // One served download first, so that ServedBy holds a name and the check for an empty one
    // below proves it was reset.
    download.StartWeatherDownload();
    http.Complete(keet);
    ASSERT_EQ(download.ServedBy(), "decoded folder");
    // The download just served has overwritten the file, so the older text is put back.
    WriteFile(ReportFile(), "an older report");
    for (const Case& c : cases) {
        // The fixture lives through the whole loop; without these resets one case would see the
        // texts and outcomes of the case before.
        h.view.statusTexts.clear();
        outcomes.clear();
        h.ctx.Requests.SignatureRequested = true;
        h.ctx.Report.Temperature = "kept";
        download.StartWeatherDownload();
        http.End(c.decoded);
        // The raw folder's failure. Its "HTTP Error #503" must not turn up among the expected
        // texts.
        http.End([](HttpListener& l) { l.OnHttpError(503); });
        http.Complete(""); // the aviation service's empty answer: no report

        EXPECT_EQ(h.view.statusTexts, c.texts) << c.name;
        EXPECT_EQ(outcomes, std::vector<bool>{false}) << c.name;
        EXPECT_EQ(ReadFile(ReportFile()), "an older report") << c.name;
        EXPECT_EQ(h.ctx.Report.Temperature, "kept") << c.name;
        EXPECT_TRUE(h.ctx.Requests.SignatureRequested) << c.name;
        EXPECT_EQ(download.ServedBy(), "") << c.name;
    }
    EXPECT_EQ(signatures, 0);
    // One transfer for the opening download and three for each of the four cases: 1 + 3 * 4 = 13.
    EXPECT_EQ(http.started.size(), 1 + 3 * std::size(cases));
}

TEST_F(ReportSourceChainTest, WholeChainEndsWithinTheDeadline) {
    h.store.WriteDWord(kSettingsKey, "DownloadDeadline", 30);
    LoadSettings(h.ctx);
    download.StartWeatherDownload();
    EXPECT_EQ(http.started[0].TimeLimit, std::chrono::seconds(30));
    // The 30 seconds cover the chain as a whole: 20 are spent here, so the second source gets 10.
    h.clock.AdvanceMs(20000);
    http.End([](HttpListener& l) { l.OnHostUnreachable(); });
    ASSERT_EQ(http.started.size(), 2u);
    EXPECT_EQ(http.started[1].TimeLimit, std::chrono::seconds(10)) << "the rest of the deadline";
    // 20 + 9.5 seconds are gone and half a second is left, so the chain ends without asking the
    // aviation service.
    h.clock.AdvanceMs(9500);
    http.End([](HttpListener& l) { l.OnConnLost(); });
    EXPECT_EQ(http.started.size(), 2u) << "too little time is left for a third source";
    // The lost connection of the raw folder stays unseen even when the deadline cuts the chain
    // short.
    EXPECT_EQ(h.view.statusTexts, std::vector<std::string>{"Host Unreachable"});
    EXPECT_EQ(outcomes, std::vector<bool>{false});
}

TEST_F(ReportSourceChainTest, StartWhileTheChainRunsIsDropped) {
    download.StartWeatherDownload();
    http.End(NotFound);
    // The raw folder's transfer is running now. The client counts this start as dropped, and the
    // running chain goes on to its single outcome.
    download.StartWeatherDownload();
    EXPECT_EQ(http.dropped, 1);
    http.Complete(rawKeet);
    EXPECT_EQ(http.started.size(), 2u);
    EXPECT_EQ(download.ServedBy(), "raw folder");
    EXPECT_EQ(outcomes, std::vector<bool>{true});
}

} // namespace
} // namespace nimbrel::test
