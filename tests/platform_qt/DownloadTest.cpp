/*
 * Runs the weather download against a local fake server and checks what the user sees, what is
 * stored and whether a requested signature is made. The fixture joins the download component, the
 * Qt client and the server, which share one event loop, so a transfer moves on only while a test
 * waits or runs events. A table of server failures goes through one common test, which then lets a
 * good download follow on the same objects. The tests at the end do without the fixture: one
 * checks the time limits with a fake client and a clock moved by hand, the other destroys a client
 * in the middle of a transfer.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <utility>

#include "tests/platform_qt/DownloadFixture.h"

namespace nimbrel::test {
namespace {

using Texts = std::vector<std::string>;

TEST_F(DownloadFixture, CompletedDownloadIsStoredParsedAndAskedForFresh) {
    server.Answer(200, keet);
    Fetch();

    EXPECT_EQ(h.view.statusTexts, Texts{"Weather Successfully downloaded 668 bytes at:09:30:15"});
    EXPECT_EQ(ReadFile(ReportFile()), keet);
    EXPECT_EQ(h.ctx.Report.Weather, "Light Rain; Mist");
    EXPECT_EQ(h.view.weatherShown, 1);
    EXPECT_EQ(signatures, 0) << "nobody asked for a signature";
    EXPECT_TRUE(h.ui.notices.empty());

    // A single request also shows that the fallback sources are left alone once the first one has
    // delivered. The header names are in lower case because the fake server stores them so.
    ASSERT_EQ(server.requests.size(), 1u);
    const ReceivedRequest& r = server.requests[0];
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.target, "/pub/data/observations/metar/decoded/KEET.TXT");
    EXPECT_EQ(r.headers.at("user-agent"), "Nimbrel https://velmaro.net/nimbrel/");
    EXPECT_EQ(r.headers.at("referer"), "https://velmaro.net/nimbrel/");
    EXPECT_EQ(r.headers.at("pragma"), "no-cache");
    EXPECT_EQ(r.headers.at("cache-control"), "no-cache");
}

// A compressed report is stored unpacked; the limit counts what it unpacks to.
TEST_F(DownloadFixture, GzippedReportIsStoredUnpacked) {
    server.AnswerGzipped(200, keet);
    Fetch();
    EXPECT_EQ(outcomes, std::vector<bool>{true});
    EXPECT_EQ(ReadFile(ReportFile()), keet);
}

// The flag is set before the start and read at completion: the signature callback runs once, the
// notice follows and the flag is cleared, so a later download does not make a second one.
TEST_F(DownloadFixture, RequestedSignatureIsMadeAndAnnounced) {
    server.Answer(200, keet);
    h.ctx.Requests.SignatureRequested = true;
    Fetch();
    EXPECT_EQ(signatures, 1);
    ASSERT_EQ(h.ui.notices.size(), 1u);
    EXPECT_EQ(h.ui.notices[0].text, "New Sig Created!");
    EXPECT_FALSE(h.ctx.Requests.SignatureRequested);
    EXPECT_EQ(outcomes, std::vector<bool>{true});
}

// The slash, the space and the question mark are encoded while the dots stay, so the whole id
// remains one path segment: it can neither climb out of the decoded folder nor start a query.
TEST_F(DownloadFixture, StationIsSentPercentEncoded) {
    server.Answer(200, keet);
    h.ctx.AppSettings.StationID = "../x y?";
    Fetch();
    ASSERT_EQ(server.requests.size(), 1u);
    EXPECT_EQ(server.requests[0].target, "/pub/data/observations/metar/decoded/..%2Fx%20y%3F.TXT");
}

// One row of the table below. The status texts are the complete list in order, so an extra or
// missing line fails the row. The name becomes part of the test's name, where gtest takes only
// letters, digits and underscores, and must be unique.
struct Failure {
    const char* name;
    std::function<void(FakeHttpServer&, AppContext&)> arrange;
    Texts statusTexts;
};

// gtest finds this through the argument's namespace, so it has to stay beside Failure; otherwise a
// failing row would be printed as raw bytes.
void PrintTo(const Failure& failure, std::ostream* out) {
    *out << failure.name;
}

// The decoded folder fails; the fallbacks have no report either, so its
// failure is the outcome.
class FailureTest : public DownloadFixture, public ::testing::WithParamInterface<Failure> {
  protected:
    // The row sets the server's common answer, or the address, and the two routes override that
    // answer for the fallback paths. Only the decoded folder therefore shows the row's behaviour.
    void Arrange() {
        GetParam().arrange(server, h.ctx);
        server.AnswerAt(FakeHttpServer::kRawPath, 404, "");
        server.AnswerAt(FakeHttpServer::kAviationPath, 404, "");
    }
};

// The older report is there to show that a failed download leaves the stored file as it was. The
// request for a signature is made once, before the failure; the second download serves it without
// being asked again, so the count goes from 0 to 1.
TEST_P(FailureTest, EndsWithItsTextAndTheNextCompletedDownloadServesTheRequest) {
    WriteFile(ReportFile(), "an older report");
    Arrange();
    h.ctx.Requests.SignatureRequested = true;
    Fetch();

    EXPECT_EQ(h.view.statusTexts, GetParam().statusTexts);
    EXPECT_EQ(outcomes, std::vector<bool>{false});
    EXPECT_EQ(ReadFile(ReportFile()), "an older report");
    EXPECT_EQ(signatures, 0);
    EXPECT_TRUE(h.ctx.Requests.SignatureRequested);

    // Nothing of the failed transfer holds the component.
    h.ctx.Service.WeatherServiceAddress = server.ServiceAddress();
    // Replaces the row's behaviour as the common answer. The fallback routes still give 404, so
    // the report that arrives now can only come from the decoded folder.
    server.Answer(200, keet);
    Fetch();
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_EQ(outcomes, (std::vector<bool>{false, true}));
    EXPECT_EQ(ReadFile(ReportFile()), keet);
    EXPECT_EQ(signatures, 1);
    EXPECT_EQ(h.ui.notices.size(), 1u);
    EXPECT_FALSE(h.ctx.Requests.SignatureRequested);
}

// The status is captured by value because the returned function runs long after this call has
// ended. The body is no weather report, so even a status of 200 has to end in a failure.
std::function<void(FakeHttpServer&, AppContext&)> Answer(int status) {
    return [status](FakeHttpServer& s, AppContext&) { s.Answer(status, "<html>no</html>"); };
}

// The texts depend on how far the transfer came. Without an answer the host counts as unreachable;
// once a good head has arrived, a break gives two lines, the interruption and then its cause. An
// error status decides the outcome by itself, even if its page stalls or never ends.
INSTANTIATE_TEST_SUITE_P(
    Server, FailureTest,
    ::testing::Values(
        Failure{"NotFound", Answer(404), {"HTTP Error #404: Document not found"}},
        Failure{"ScriptFailed", Answer(500), {"HTTP Error #500: CGI script failed"}},
        Failure{"Unavailable", Answer(503), {"HTTP Error #503"}},
        Failure{"Refused",
                [](FakeHttpServer&, AppContext& c) {
                    // Nothing listens on this port, so the connection is refused. The fallback
                    // addresses still lead to the fake server.
                    c.Service.WeatherServiceAddress =
                        "http://127.0.0.1:" + std::to_string(UnusedPort()) + "/";
                },
                {"Host Unreachable"}},
        Failure{"NoAnswer",
                [](FakeHttpServer& s, AppContext&) { s.Behave(Behaviour::NoAnswer); },
                {"Host Unreachable"}},
        Failure{"Stalled",
                [](FakeHttpServer& s, AppContext&) { s.Behave(Behaviour::StallAfterHeaders); },
                {"On Done Interrupted", "Connection Lost"}},
        Failure{"CutOff",
                [](FakeHttpServer& s, AppContext&) { s.Behave(Behaviour::CutBody); },
                {"On Done Interrupted", "Connection Lost"}},
        Failure{"DeclaredTooLarge",
                [](FakeHttpServer& s, AppContext&) { s.Behave(Behaviour::DeclareHuge); },
                {"On Done Interrupted", "Transfer Aborted"}},
        Failure{"StreamedTooLarge",
                [](FakeHttpServer& s, AppContext&) { s.Behave(Behaviour::StreamEndlessly); },
                {"On Done Interrupted", "Transfer Aborted"}},
        Failure{
            "UnpackedPastTheLimit",
            [](FakeHttpServer& s, AppContext&) { s.AnswerGzipped(200, std::string(8 * 1024 * 1024, 'x')); },
            {"On Done Interrupted", "Transfer Aborted"}},
        Failure{
            "UnpackedFarPastTheLimit",
            [](FakeHttpServer& s, AppContext&) { s.AnswerGzipped(200, std::string(64 * 1024 * 1024, '\0')); },
            {"On Done Interrupted", "Transfer Aborted"}},
        Failure{"EndlessErrorPage",
                [](FakeHttpServer& s, AppContext&) { s.Behave(Behaviour::StreamEndlessly, 404); },
                {"HTTP Error #404: Document not found"}},
        Failure{"DrippingPastTheDeadline",
                [](FakeHttpServer& s, AppContext&) { s.Behave(Behaviour::Drip); },
                {"On Done Interrupted", "Connection Lost"}},
        Failure{"HtmlPageAsSuccess", Answer(200), {"The weather service sent no weather report"}},
        Failure{"GarbageAsSuccess",
                [](FakeHttpServer& s, AppContext&) {
                    // The length is given because the literal holds a zero byte, at which the
                    // string would otherwise end.
                    s.Answer(200, std::string("\x89PNG\r\n\x1A\n\0\xFF\xFE\x01", 12));
                },
                {"The weather service sent no weather report"}},
        Failure{"ReportAfterAZeroByte",
                [](FakeHttpServer& s, AppContext&) {
                    // The report behind the zero byte is the one that succeeds elsewhere, so that
                    // byte alone makes the difference.
                    s.Answer(200, std::string(1, '\0') + ReadFile(DataFile("dl_KEET.TXT")));
                },
                {"The weather service sent no weather report"}},
        Failure{"StalledErrorPage",
                [](FakeHttpServer& s, AppContext&) { s.Behave(Behaviour::StallAfterHeaders, 503); },
                {"HTTP Error #503"}}),
    [](const ::testing::TestParamInfo<Failure>& p) { return std::string(p.param.name); });

// The limit itself is still allowed: 668 bytes of report and 1,047,908 spaces make 1,048,576, the
// MaxBodyBytes of ShortLimits.
TEST_F(DownloadFixture, BodyOfExactlyTheLimitIsAccepted) {
    const std::string body = keet + std::string((std::size_t{1} << 20) - keet.size(), ' ');
    server.Answer(200, body);
    Fetch();
    EXPECT_EQ(outcomes, std::vector<bool>{true});
    EXPECT_EQ(ReadFile(ReportFile()).size(), std::size_t{1} << 20);
}

// RequestSignature returns without running events, so the second start surely meets the first
// transfer still under way. The 200 ms afterwards give a start that was not dropped the time to
// show up as another request.
TEST_F(DownloadFixture, SecondStartWhileATransferRunsIsDropped) {
    server.Answer(200, keet);
    RequestSignature();
    RequestSignature();
    ASSERT_TRUE(WaitUntil([&] { return !outcomes.empty(); }));
    RunEventsFor(std::chrono::milliseconds(200));
    EXPECT_EQ(server.requests.size(), 1u);
    EXPECT_EQ(signatures, 1);
    EXPECT_EQ(h.ui.notices.size(), 1u);
}

// The signature callback runs while the completion is still being handled, so the inner start
// comes before the outcome is reported. It sets the flag again, and the outer completion then
// clears it.
TEST_F(DownloadFixture, StartFromInsideTheOutcomeHandlerIsDropped) {
    server.Answer(200, keet);
    duringSignature = [&] { RequestSignature(); };
    RequestSignature();
    ASSERT_TRUE(WaitUntil([&] { return !outcomes.empty(); }));
    RunEventsFor(std::chrono::milliseconds(200));
    EXPECT_EQ(server.requests.size(), 1u);
    EXPECT_EQ(outcomes.size(), 1u);
    EXPECT_FALSE(h.ctx.Requests.SignatureRequested) << "the completion clears what came while it ran";
}

} // namespace
} // namespace nimbrel::test

namespace nimbrel::test {
namespace {

// Counts every callback alike, so a late one shows up whatever its kind.
class CountingListener final : public HttpListener {
  public:
    void OnDone(std::string_view, std::size_t, std::string_view) override { ++events; }
    void OnHttpError(int) override { ++events; }
    void OnHostUnreachable() override { ++events; }
    void OnConnLost() override { ++events; }
    void OnOutputFileError() override { ++events; }
    void OnDoneInterrupted() override { ++events; }
    void OnAborted() override { ++events; }
    void OnWaitTimeoutExpired() override { ++events; }

    int events = 0;
};

// The stored DownloadDeadline in seconds becomes the timer's milliseconds,
// which QTimer holds in an int: past 2,147,483 s it would wrap into no
// deadline or one of a moment, so a longer one is held at a day. The chain
// of sources shares out the same deadline: the first source may take all of
// it, and no further one is asked once less than a second of it is left.
TEST(HttpLimitsFor, DeadlineIsTheSettingWithinOneSecondAndADay) {
    // Zero and negative settings fall back to 120 s, and 86401 is the first value cut to a day.
    // 2147483 s is the last that would fit an int as milliseconds, 2147484 the first that would
    // not.
    const std::pair<std::int32_t, std::int64_t> cases[] = {
        {0, 120},       {-5, 120},        {1, 1},           {120, 120},         {86400, 86400},
        {86401, 86400}, {2147483, 86400}, {2147484, 86400}, {INT32_MAX, 86400}, {INT32_MIN, 120},
    };
    for (const auto& [setting, seconds] : cases) {
        ServiceSettings service;
        service.DownloadDeadline = setting;
        const std::chrono::milliseconds deadline = HttpLimitsFor(service).Deadline;
        EXPECT_EQ(deadline, std::chrono::seconds(seconds)) << setting;
        EXPECT_LE(deadline.count(), std::numeric_limits<int>::max()) << setting;

        CoreHarness h;
        h.ctx.Service.DownloadDeadline = setting;
        FakeHttpClient http;
        WeatherDownload download(h.ctx, http, [](AppContext&) { return true; });
        download.StartWeatherDownload();
        ASSERT_EQ(http.started.size(), 1u) << setting;
        EXPECT_EQ(http.started[0].TimeLimit, deadline) << setting;
        // Stops half a second short of the deadline: for a setting of 1 the clock moves 500 ms,
        // for 120 it moves 119,500 ms. The failure then leaves too little time for the next
        // source.
        h.clock.AdvanceMs(static_cast<std::uint64_t>(deadline.count()) - 500);
        http.FailUnreachable();
        EXPECT_EQ(http.started.size(), 1u) << setting << ": a source asked with half a second left";
    }
}

// The listener and the server are declared outside the inner block, so they outlive the client and
// a late callback could still be counted.
TEST(QtHttpClientLifetime, ClientGoingAwayMidTransferRaisesNothingLater) {
    EnsureQtApp();
    FakeHttpServer server;
    server.Behave(Behaviour::StallAfterHeaders);
    CountingListener listener;
    {
        QtHttpClient client(ShortLimits());
        client.SetListener(&listener);
        client.Request().Url = server.ServiceAddress() + "KEET.TXT";
        ASSERT_TRUE(client.Start());
        ASSERT_TRUE(WaitUntil([&] { return !server.requests.empty(); }));
        // Time for the head to arrive, yet well under the 300 ms stall limit, so the client is
        // destroyed in mid-transfer and not after a timeout.
        RunEventsFor(std::chrono::milliseconds(50));
    }
    // Longer than the 300 ms answer and stall limits, so a timer left behind by either would have
    // fired by now.
    RunEventsFor(std::chrono::milliseconds(500));
    EXPECT_EQ(listener.events, 0);
}

} // namespace
} // namespace nimbrel::test
