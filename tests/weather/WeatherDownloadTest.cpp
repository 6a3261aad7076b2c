/*
 * Checks one weather download from request to result, with the decoded folder as its only source.
 * StartWeatherDownload builds the request from the settings in the context, and the test then ends
 * the transfer through the fake client. A usable report is stored first, then parsed and shown,
 * and then the request flags decide whether signatures are made and a notice appears. The flags
 * are cleared only when all of that worked, so a request that failed waits for the next completed
 * download.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "core/Settings.h"
#include "tests/TestSupport.h"
#include "weather/ReportParser.h"
#include "weather/WeatherDownload.h"

namespace nimbrel::test {
namespace {
namespace fs = std::filesystem;

class WeatherDownloadTest : public ::testing::Test {
  protected:
    WeatherDownloadTest() {
        // Nothing has been written to the store by the fixture, so the tests start from the
        // default settings, with KEET as the station.
        LoadSettings(h.ctx);
        download.SetOnOutcome([this](bool completed) { outcomes.push_back(completed); });
    }

    fs::path ReportFile() const { return fs::path(h.ctx.TempFolder) / "weather.dat"; }
    std::string Status() const { return h.view.statusTexts.empty() ? "" : h.view.statusTexts.back(); }
    // Asks for a signature and starts a download. The flag is set even when the client drops the
    // start because a transfer is running.
    void Request() {
        h.ctx.Requests.SignatureRequested = true;
        download.StartWeatherDownload();
    }

    CoreHarness h;
    FakeHttpClient http;
    int signatures = 0;
    // A hook that runs inside the signature generator. It starts as a function that does nothing
    // because calling an empty std::function throws.
    std::function<void()> onSignature = [] {};
    // What the generator returns; false means that not every signature file was written. A test
    // may change it between two downloads, since it is read at each run.
    bool signaturesWritten = true;
    // The decoded folder alone: what it answers is the download's outcome.
    static ReportSources DecodedFolderOnly() {
        ReportSources sources;
        sources.push_back(DecodedFolderSource());
        return sources;
    }
    WeatherDownload download{h.ctx, http,
                             [this](AppContext&) {
                                 // Counted before the hook is called, so a run that throws is
                                 // counted too.
                                 ++signatures;
                                 onSignature();
                                 return signaturesWritten;
                             },
                             DecodedFolderOnly()};
    std::vector<bool> outcomes;
    const std::string keet = ReadFile(DataFile("dl_KEET.TXT"));
};

TEST_F(WeatherDownloadTest, RequestAddressAgentAndReferrerComeFromTheSettings) {
    download.StartWeatherDownload();
    ASSERT_EQ(http.started.size(), 1u);
    EXPECT_EQ(http.started[0].Url, "https://tgftp.nws.noaa.gov/data/observations/metar/decoded/KEET.TXT");
    EXPECT_EQ(http.started[0].UserAgent, "Nimbrel https://velmaro.net/nimbrel/");
    EXPECT_EQ(http.started[0].Referrer, "https://velmaro.net/nimbrel/");
    // Ends the transfer without raising an event. The client drops a start while a transfer is
    // open, so this has to come before the next one.
    http.End([](HttpListener&) {});

    h.store.WriteString(kSettingsKey, "WeatherServiceAddress",
                        "http://127.0.0.1:8080/pub/data/observations/metar/decoded/");
    h.store.WriteString(kSettingsKey, "HomePageAddress", "http://home.test/");
    h.store.WriteString(kSettingsKey, "StationID", "kxyz");
    // The request is built from the context, not from the store, so the new values have no effect
    // until they are loaded again.
    LoadSettings(h.ctx);
    download.StartWeatherDownload();
    ASSERT_EQ(http.started.size(), 2u);
    // The station keeps its lower case in the address.
    EXPECT_EQ(http.started[1].Url, "http://127.0.0.1:8080/pub/data/observations/metar/decoded/kxyz.TXT");
    EXPECT_EQ(http.started[1].UserAgent, "Nimbrel http://home.test/");
    EXPECT_EQ(http.started[1].Referrer, "http://home.test/");
}

TEST_F(WeatherDownloadTest, StationIsPercentEncodedSoItNamesOneFileOnly) {
    // Letters, digits and "-", "_", ".", "~" pass unchanged; other bytes become "%" and two hex
    // digits. The work is done byte by byte, so one two-byte character gives "%C3%A9". An encoded
    // "/" cannot open a new path segment, and "%" itself turns into "%25", so "%41" is not taken
    // for an encoded "A". The case with a zero byte gives its length, since a plain literal would
    // end there.
    const std::pair<std::string, std::string> cases[] = {
        {"KXYZ", "KXYZ"},
        {"k-x_y.z~", "k-x_y.z~"},
        {" KEET ", "%20KEET%20"},
        {"../../etc/passwd", "..%2F..%2Fetc%2Fpasswd"},
        {"a?b#c&d=e", "a%3Fb%23c%26d%3De"},
        {"\\x%41", "%5Cx%2541"},
        {"\xC3\xA9", "%C3%A9"},
        {std::string("a\0b", 3), "a%00b"},
        {"", ""},
    };
    for (const auto& [station, encoded] : cases) {
        // Written straight into the context, so the station reaches the request just as it stands
        // here.
        h.ctx.AppSettings.StationID = station;
        download.StartWeatherDownload();
        ASSERT_FALSE(http.started.empty());
        EXPECT_EQ(http.started.back().Url, h.ctx.Service.WeatherServiceAddress + encoded + ".TXT") << station;
        http.End([](HttpListener&) {});
    }
}

TEST_F(WeatherDownloadTest, ConnectTypeSetsTheModeAndKeepsEarlierProxyValues) {
    Options& o = h.ctx.AppSettings;
    o.ProxyServer = "proxy.test";
    o.ProxyPort = 3128;
    o.ProxyUser = "ann";
    // The settings hold the password enciphered, while the request checked below must carry it in
    // plain form.
    o.ProxyPassword = EncipherValue("s3cret", h.ctx.Service.Cipher);
    struct Step {
        int connectType;
        ConnectionMode mode;
    };
    // Proxy comes first, so the later steps show that the proxy values still travel with the other
    // modes. Of the values that are not 0, 1 or 2, the large 7 is treated like 0 and the negative
    // -1 like 1.
    const Step steps[] = {{2, ConnectionMode::Proxy},
                          {0, ConnectionMode::System},
                          {7, ConnectionMode::System},
                          {1, ConnectionMode::Direct},
                          {-1, ConnectionMode::Direct}};
    for (const Step& step : steps) {
        o.ConnectType = step.connectType;
        download.StartWeatherDownload();
        const HttpConnection& c = http.started.back().Connection;
        EXPECT_EQ(c.Mode, step.mode) << step.connectType;
        EXPECT_EQ(c.ProxyServer, "proxy.test");
        EXPECT_EQ(c.ProxyPort, 3128);
        EXPECT_EQ(c.ProxyUser, "ann");
        EXPECT_EQ(c.ProxyPassword, "s3cret");
        http.End([](HttpListener&) {});
    }
    // Five starts for five steps: each transfer was ended before the next start, so none was
    // dropped.
    EXPECT_EQ(http.started.size(), 5u);
}

TEST_F(WeatherDownloadTest, CompletedDownloadStoresParsesAndShowsWithoutASignature) {
    WriteFile(ReportFile(), "an older report");
    download.StartWeatherDownload();
    http.Complete(keet);

    // 668 is the size of the report in bytes, and the time is the one the harness clock shows.
    EXPECT_EQ(Status(), "Weather Successfully downloaded 668 bytes at:09:30:15");
    EXPECT_EQ(ReadFile(ReportFile()), keet);
    EXPECT_EQ(h.ctx.Report.Weather, "Light Rain; Mist");
    EXPECT_EQ(h.ctx.Report.SkyConditions, "Overcast");
    EXPECT_EQ(h.view.weatherShown, 1);
    EXPECT_EQ(h.view.shownCity, "Alabaster, Alabama");
    EXPECT_EQ(h.view.shownReport.Temperature, h.ctx.Report.Temperature);
    // No flag was set, so a completed download updates the report and the view and stops there.
    EXPECT_EQ(signatures, 0);
    EXPECT_TRUE(h.ui.notices.empty());
    EXPECT_EQ(outcomes, std::vector<bool>{true});
}

// The first three fields are the state before the download, the last two what it must lead to.
struct FlagCase {
    bool startupPending;
    bool signatureRequested;
    bool sigOnStart;
    int signatures;
    bool notice;
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe a failing case, so it
// must stay in the namespace of FlagCase. Without it the struct would be printed as raw bytes.
void PrintTo(const FlagCase& c, std::ostream* out) {
    *out << "startup " << c.startupPending << ", requested " << c.signatureRequested << ", SigOnStart "
         << c.sigOnStart;
}

class RequestFlagsTest : public WeatherDownloadTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(RequestFlagsTest, CompletedDownloadServesTheFlagsThenClearsThem) {
    const FlagCase& c = GetParam();
    h.ctx.AppSettings.SigOnStart = c.sigOnStart;
    // Mind the order: the request structure takes the signature flag first and the startup flag
    // second, while FlagCase lists them the other way round.
    h.ctx.Requests = {c.signatureRequested, c.startupPending};
    download.StartWeatherDownload();
    http.Complete(keet);

    EXPECT_EQ(signatures, c.signatures);
    ASSERT_EQ(h.ui.notices.size(), c.notice ? 1u : 0u);
    if (c.notice) {
        EXPECT_EQ(h.ui.notices[0].caption, "Nimbrel");
        EXPECT_EQ(h.ui.notices[0].text, "New Sig Created!");
    }
    EXPECT_FALSE(h.ctx.Requests.SignatureRequested);
    EXPECT_FALSE(h.ctx.Requests.StartupDownloadPending);
}

// A startup download makes a signature only when SigOnStart is set, and then without a notice. A
// request makes one whatever SigOnStart says and shows the notice. With both flags set there is
// still one signature, not two.
INSTANTIATE_TEST_SUITE_P(Flags, RequestFlagsTest,
                         ::testing::Values(FlagCase{false, false, true, 0, false},
                                           FlagCase{true, false, true, 1, false},
                                           FlagCase{true, false, false, 0, false},
                                           FlagCase{false, true, false, 1, true},
                                           FlagCase{true, true, true, 1, true}));

// One way for a transfer to fail, with the complete list of status texts it must leave, in order.
struct FailureCase {
    const char* name;
    // A plain function pointer, so the lambdas given here cannot capture anything.
    void (*raise)(HttpListener&);
    std::vector<std::string> texts;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class FailureEventTest : public WeatherDownloadTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailureEventTest, WritesItsTextAndChangesNothingElse) {
    WriteFile(ReportFile(), "an older report");
    h.ctx.Report.Temperature = "kept";
    Request();
    // Set while the transfer is running; both flags must outlive the failure for a later download
    // to serve them.
    h.ctx.Requests.StartupDownloadPending = true;
    http.End(GetParam().raise);

    // Compares the whole list and not just the last text, so an extra message would fail the test
    // as well.
    EXPECT_EQ(h.view.statusTexts, GetParam().texts);
    EXPECT_TRUE(h.ctx.Requests.SignatureRequested);
    EXPECT_TRUE(h.ctx.Requests.StartupDownloadPending);
    EXPECT_EQ(ReadFile(ReportFile()), "an older report");
    EXPECT_EQ(h.ctx.Report.Temperature, "kept");
    EXPECT_EQ(h.view.weatherShown, 0);
    EXPECT_EQ(signatures, 0);
    EXPECT_TRUE(h.ui.notices.empty());
    EXPECT_EQ(outcomes, std::vector<bool>{false});
}

// An HTTP error shows a description for 404 and 500, but only the number for 503. HtmlAsSuccess
// ends as a finished transfer whose body is no report, and it still counts as a failure.
// GoogleTest builds the test names from the name field, so these must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Events, FailureEventTest,
    ::testing::Values(
        FailureCase{
            "NotFound", [](HttpListener& l) { l.OnHttpError(404); }, {"HTTP Error #404: Document not found"}},
        FailureCase{"ServerError",
                    [](HttpListener& l) { l.OnHttpError(500); },
                    {"HTTP Error #500: CGI script failed"}},
        FailureCase{"Unavailable", [](HttpListener& l) { l.OnHttpError(503); }, {"HTTP Error #503"}},
        FailureCase{"Unreachable", [](HttpListener& l) { l.OnHostUnreachable(); }, {"Host Unreachable"}},
        FailureCase{"ConnLost", [](HttpListener& l) { l.OnConnLost(); }, {"Connection Lost"}},
        FailureCase{
            "OutputFile", [](HttpListener& l) { l.OnOutputFileError(); }, {"Error writing weather.dat"}},
        // The interruption comes right before the event that ends the
        // transfer, whose text stays.
        FailureCase{"Interrupted",
                    [](HttpListener& l) {
                        l.OnDoneInterrupted();
                        l.OnConnLost();
                    },
                    {"On Done Interrupted", "Connection Lost"}},
        FailureCase{"Aborted", [](HttpListener& l) { l.OnAborted(); }, {"Transfer Aborted"}},
        FailureCase{"WaitTimeout", [](HttpListener& l) { l.OnWaitTimeoutExpired(); }, {"Timed Out"}},
        FailureCase{"HtmlAsSuccess",
                    [](HttpListener& l) { l.OnDone("text/html", 8, "<html>no"); },
                    {"The weather service sent no weather report"}}),
    [](const ::testing::TestParamInfo<FailureCase>& p) { return std::string(p.param.name); });

TEST_F(WeatherDownloadTest, RequestFailedOfflineIsServedByTheNextCompletedDownload) {
    Request();
    http.End([](HttpListener& l) { l.OnHostUnreachable(); });
    EXPECT_EQ(signatures, 0);

    download.StartWeatherDownload(); // the weather timer's, asking for nothing
    http.Complete(keet);
    // The signature belongs to the earlier request, whose flag survived the unreachable host.
    EXPECT_EQ(signatures, 1);
    EXPECT_EQ(h.ui.notices.size(), 1u);
    EXPECT_FALSE(h.ctx.Requests.SignatureRequested);
}

TEST_F(WeatherDownloadTest, TwoQuickRequestsMakeOneTransferOneSignatureOneMessage) {
    Request();
    // The first transfer is still open, so this start is dropped. The flag was already set, and
    // one completed download serves both requests.
    Request();
    http.Complete(keet);
    EXPECT_EQ(http.started.size(), 1u);
    EXPECT_EQ(http.dropped, 1);
    EXPECT_EQ(signatures, 1);
    EXPECT_EQ(h.ui.notices.size(), 1u);
}

TEST_F(WeatherDownloadTest, SilencedNoticeStillMakesTheSignature) {
    // A value of 1 turns the notice off. The settings are not loaded again after this write, so
    // the value must be read from the store when the notice is due.
    h.store.WriteDWord(kSettingsKey, "ShowSigCreated", 1);
    Request();
    http.Complete(keet);
    EXPECT_EQ(signatures, 1);
    EXPECT_TRUE(h.ui.notices.empty());
    EXPECT_FALSE(h.ctx.Requests.SignatureRequested);
}

TEST_F(WeatherDownloadTest, UnwritableReportFileGoesToTheErrorReportAndKeepsTheFlags) {
    WriteFile(h.env.Root() / "plainfile", "x");
    // The folder would have to lie beneath a regular file, so it cannot be created whatever rights
    // the test runs with.
    h.ctx.TempFolder = (h.env.Root() / "plainfile" / "cache").string();
    Request();
    http.Complete(keet);

    ASSERT_EQ(h.ui.errors.size(), 1u);
    EXPECT_NE(h.ui.errors[0].find("weather.dat"), std::string::npos);
    EXPECT_TRUE(h.view.statusTexts.empty()) << "no success before the report is stored";
    EXPECT_EQ(h.view.weatherShown, 0);
    EXPECT_EQ(signatures, 0);
    EXPECT_TRUE(h.ctx.Requests.SignatureRequested);
    // The transfer itself completed, but the outcome is about the whole download, storing
    // included.
    EXPECT_EQ(outcomes, std::vector<bool>{false});
}

TEST_F(WeatherDownloadTest, FailingGeneratorIsReportedAndTheFlagsStay) {
    // The exception must be caught within the download; its text reaches the error report
    // unchanged.
    onSignature = [] { throw std::runtime_error("Cannot read template nb_html.htm"); };
    Request();
    http.Complete(keet);

    EXPECT_EQ(h.ui.errors, std::vector<std::string>{"Cannot read template nb_html.htm"});
    EXPECT_TRUE(h.ui.notices.empty());
    EXPECT_TRUE(h.ctx.Requests.SignatureRequested);
    EXPECT_EQ(outcomes, std::vector<bool>{false});
}

// A run that could not write every file has named them itself; the request
// is not reported as served, and the next completed download tries again.
TEST_F(WeatherDownloadTest, SignaturesNotAllWrittenShowNoNoticeAndKeepTheFlags) {
    signaturesWritten = false;
    Request();
    http.Complete(keet);
    EXPECT_EQ(signatures, 1);
    EXPECT_TRUE(h.ui.notices.empty());
    EXPECT_TRUE(h.ctx.Requests.SignatureRequested);
    EXPECT_EQ(outcomes, std::vector<bool>{false});

    signaturesWritten = true;
    // Starts without setting the flag again, so the second signature can come only from the
    // request that was kept.
    download.StartWeatherDownload();
    http.Complete(keet);
    EXPECT_EQ(signatures, 2);
    ASSERT_EQ(h.ui.notices.size(), 1u);
    EXPECT_EQ(h.ui.notices[0].text, "New Sig Created!");
    EXPECT_FALSE(h.ctx.Requests.SignatureRequested);
    // One outcome per download: the first failed at the signatures, the second went through.
    EXPECT_EQ(outcomes, (std::vector<bool>{false, true}));
}

TEST_F(WeatherDownloadTest, EmptyBodyDoesNothing) {
    WriteFile(ReportFile(), "an older report");
    Request();
    // An empty answer is a failed download, yet a silent one: no status text, and the stored
    // report stays.
    http.Complete("");
    EXPECT_TRUE(h.view.statusTexts.empty());
    EXPECT_EQ(ReadFile(ReportFile()), "an older report");
    EXPECT_TRUE(h.ctx.Requests.SignatureRequested);
    EXPECT_EQ(outcomes, std::vector<bool>{false});
}

TEST_F(WeatherDownloadTest, TrayHintFallsBackToTheSkyWhenTheReportHasNoWeather) {
    download.StartWeatherDownload();
    // This report has no weather entry, so the hint begins with the sky conditions. The city in
    // the hint is still the one from the settings, not the place the report is from.
    http.Complete(ReadFile(DataFile("dl_KYIP_no_weather.TXT")));
    EXPECT_EQ(TrayHint(h.view.shownCity, h.view.shownReport),
              "Partly Cloudy, 90F\u00B0(32.2C\u00B0)\r\nAlabaster, Alabama");

    download.StartWeatherDownload();
    http.Complete(keet);
    // With weather present the hint shows "Light Rain; Mist" and leaves out the overcast sky. The
    // second report also replaces the first one in the view.
    EXPECT_EQ(TrayHint(h.view.shownCity, h.view.shownReport),
              "Light Rain; Mist, 51.1F\u00B0(10.6C\u00B0)\r\nAlabaster, Alabama");
}

} // namespace
} // namespace nimbrel::test
