/*
 * Takes the update check from version text to the user's answer. Table tests pin how versions are
 * compared, how the update file is parsed and which download addresses are accepted. The fixture
 * then joins these steps: Start sends a request to a fake HTTP client, the test ends that request
 * by hand, and the check reports one outcome, asking the user first when a newer version is found.
 * The last tests make sure that a second Start is ignored while a check is still busy, during the
 * fetch as well as during the question.
 */
#include <gtest/gtest.h>

#include "platform/UpdateCheck.h"
#include "tests/TestSupport.h"

namespace nimbrel {
namespace {

// Lies outside -1, 0 and 1, the results a comparison can give here.
constexpr int kNotANumber = 99;

// The order is the sign of a against b: 1 when a is newer, -1 when it is older, 0 when they are
// equal.
struct VersionCase {
    const char* a;
    const char* b;
    int order; // kNotANumber: no order at all
};

TEST(UpdateVersions, CompareAsDecimalNumbers) {
    // The part after the point is a decimal fraction, not a number of its own: 1.2 is above 1.10
    // because 0.2 is more than 0.10, and 1.1 equals 1.10. Leading zeros and blanks around the
    // number do not count. A letter, a sign, a second point or a missing digit on either side of
    // the point leaves no order.
    const VersionCase cases[] = {
        {"1.10", "1.00", 1},
        {"1.1", "1.10", 0},
        {"1.2", "1.10", 1},
        {"1.10", "1.2", -1},
        {"0.99", "1.00", -1},
        {"2", "1.99", 1},
        {"10.0", "9.99", 1},
        {"001.00", "1", 0},
        {" 1.00 ", "1.00", 0},
        {"1.1b", "1.00", kNotANumber},
        {"1.0.1", "1.00", kNotANumber},
        {"", "1.00", kNotANumber},
        {"1.", "1.00", kNotANumber},
        {".5", "1.00", kNotANumber},
        {"-1", "1.00", kNotANumber},
        {"1.00", "v1.00", kNotANumber},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const std::optional<int> order = CompareVersionNumbers(c.a, c.b);
        // No order must be an empty result, not 0, or an unreadable version would pass for an
        // equal one.
        if (c.order == kNotANumber)
            EXPECT_FALSE(order.has_value());
        else
            EXPECT_EQ(order, c.order);
    }
}

TEST(UpdateVersions, ProgramVersionIsTheProjectVersionAsADecimal) {
    // The user agent and the question text expected further down spell out this version, and
    // kNewer has to stay above it.
    EXPECT_STREQ(kProgramVersion, "1.00");
    EXPECT_STREQ(kProductTitle, "Nimbrel v1.00");
}

struct InfoCase {
    const char* name;
    const char* text;
    const char* version; // empty: nothing read
    const char* url;
};

TEST(UpdateInfoFile, ReadsVersionAndUrl) {
    // Keys count before the first section and in the program's own section, whose values win one
    // key at a time: with version 1.0 and a url on top and only version 2.0 in the section, the
    // result is 2.0 with the url from the top. Both a numeric version and a url that is not empty
    // are required, otherwise nothing is read.
    const InfoCase cases[] = {
        {"section", "[Nimbrel]\nversion=1.10\nurl=https://x.example/d\n", "1.10", "https://x.example/d"},
        {"keys before any section, CR LF, blanks", "version = 1.20\r\nurl = https://x.example/d\r\n", "1.20",
         "https://x.example/d"},
        {"keys before another section", "version=1.30\nurl=https://x.example/d\n[Other]\nversion=9\n", "1.30",
         "https://x.example/d"},
        {"section wins over keys before it", "version=1.0\nurl=https://x.example/a\n[Nimbrel]\nversion=2.0\n",
         "2.0", "https://x.example/a"},
        {"section name in any case, BOM", "\xEF\xBB\xBF[NIMBREL]\nVersion=1.10\nURL=https://x.example/d\n",
         "1.10", "https://x.example/d"},
        {"other section ignored", "[Other]\nversion=9\nurl=https://x.example/o\n", "", ""},
        {"no url", "version=1.10\n", "", ""},
        {"empty url", "version=1.10\nurl=\n", "", ""},
        {"version not a number", "version=new\nurl=https://x.example/d\n", "", ""},
        {"a web page", "<html>moved</html>", "", ""},
        {"empty", "", "", ""},
    };
    for (const InfoCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<UpdateInfo> info = ParseUpdateInfo(c.text);
        if (*c.version == '\0') {
            EXPECT_FALSE(info.has_value());
            // Goes on to the next case, since the assertion below would end the whole test on an
            // empty result.
            continue;
        }
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->Version, c.version);
        EXPECT_EQ(info->DownloadUrl, c.url);
    }
}

TEST(UpdateDownloadPage, OnlyHttpsWithAHostIsOffered) {
    // The scheme may be in any case but needs both slashes, and a host must remain once a user
    // part and a port are set aside, so a user name alone is not enough. A port has to be a
    // number, and a blank or a quote anywhere refuses the address.
    const std::pair<const char*, bool> cases[] = {
        {"https://velmaro.net/nimbrel/", true},
        {"HTTPS://velmaro.net/nimbrel/download.html?from=1.00#top", true},
        {"https://velmaro.net:8443/d", true},
        {"https://user@velmaro.net/d", true},
        {"https://[2001:db8::1]/d", true},
        {"https://velmaro.net", true},
        {"http://velmaro.net/nimbrel/", false},
        {"file:///etc/passwd", false},
        {"https:///x", false},
        {"https://user@/x", false},
        {"https://velmaro.net:port/d", false},
        {"https://[]/d", false},
        {"javascript:alert(1)", false},
        {"https:velmaro.net/d", false},
        {"https://velmaro.net/a page", false},
        {"https://velmaro.net/\"onclick", false},
        {"", false},
    };
    for (const auto& [url, secure] : cases)
        EXPECT_EQ(IsSecureDownloadUrl(url), secure) << url;
}

// A check over a client the test ends by hand, with every outcome recorded.
class UpdateCheckTest : public ::testing::Test {
  protected:
    UpdateCheckTest() {
        // The events go in by position: no update, later, upgrade, failed. Each leaves one line,
        // so comparing the whole list also catches an event that fires twice.
        check.SetEvents({[this] { outcomes.push_back("no update"); }, [this] { outcomes.push_back("later"); },
                         [this] { outcomes.push_back("upgrade"); },
                         [this](const std::string& reason) { outcomes.push_back("failed: " + reason); }});
    }

    void Start(const std::string& address = "https://velmaro.net/nimbrel/update.ini") {
        check.Start(address, connection);
    }

    // The fake delivers the body inside Complete, so the question and the outcome are already
    // recorded when this returns.
    void Answer(std::string_view body) {
        Start();
        http.Complete(body);
    }

    // Members are built in the order they are declared, so the client and the user interface must
    // stand before the check that is built from them.
    test::FakeHttpClient http;
    test::FakeUi ui;
    std::vector<std::string> opened;
    bool browserOpens = true;
    // Stands in for the browser: it records the address and returns browserOpens, which a test can
    // turn off to play a page that does not open.
    UpdateCheck check{http, ui, [this](const std::string& url) {
                          opened.push_back(url);
                          return browserOpens;
                      }};
    HttpConnection connection;
    std::vector<std::string> outcomes;
};

constexpr std::string_view kNewer =
    "[Nimbrel]\nversion=1.10\nurl=https://velmaro.net/nimbrel/download.html\n";

TEST_F(UpdateCheckTest, FetchesTheAddressThroughTheConnectionAsNimbrel) {
    connection.Mode = ConnectionMode::Proxy;
    connection.ProxyServer = "proxy.example";
    connection.ProxyPort = 3128;
    // The update file itself may come over plain http; the https rule applies to the download page
    // it names.
    Start("http://127.0.0.1:8080/update.ini");

    ASSERT_EQ(http.started.size(), 1u);
    EXPECT_EQ(http.started[0].Url, "http://127.0.0.1:8080/update.ini");
    EXPECT_EQ(http.started[0].UserAgent, "Nimbrel/1.00");
    EXPECT_EQ(http.started[0].Connection.Mode, ConnectionMode::Proxy);
    EXPECT_EQ(http.started[0].Connection.ProxyServer, "proxy.example");
    EXPECT_EQ(http.started[0].Connection.ProxyPort, 3128);
    // The request has not been ended yet, so the check still counts as running.
    EXPECT_TRUE(check.Busy());
}

TEST_F(UpdateCheckTest, NewerVersionAsksThenOpensThePage) {
    // No answer is set here, so the fake's own answer is used, which the check takes as Yes.
    Answer(kNewer);

    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].caption, "Confirm");
    EXPECT_EQ(ui.boxes[0].text,
              "Nimbrel 1.10 is available; you have 1.00.\n\nDo you want to open its download page "
              "now?\nhttps://velmaro.net/nimbrel/download.html");
    EXPECT_EQ(ui.boxes[0].icon, MsgIcon::Question);
    EXPECT_EQ(ui.boxes[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(opened, std::vector<std::string>{"https://velmaro.net/nimbrel/download.html"});
    EXPECT_EQ(outcomes, std::vector<std::string>{"upgrade"});
    EXPECT_FALSE(check.Busy());
}

TEST_F(UpdateCheckTest, DecliningOpensNothing) {
    ui.SetNextAnswer(MsgAnswer::No);
    Answer(kNewer);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(outcomes, std::vector<std::string>{"later"});
}

TEST_F(UpdateCheckTest, SameOrOlderVersionAsksNothing) {
    for (const char* version : {"1.0", "1.00", "0.9"}) {
        SCOPED_TRACE(version);
        outcomes.clear();
        // The url would be refused for a newer version, but with nothing to offer it is not
        // judged, and the outcome stays "no update".
        Answer(std::string("version=") + version + "\nurl=http://not.even.https/\n");
        EXPECT_EQ(outcomes, std::vector<std::string>{"no update"});
    }
    EXPECT_TRUE(ui.boxes.empty());
}

struct FailureCase {
    const char* name;
    // Plays the end of the request by calling the listener as the HTTP client would.
    std::function<void(HttpListener&)> end;
    const char* reason;
};

TEST_F(UpdateCheckTest, FailuresNameTheirCause) {
    const auto body = [](std::string_view text) {
        // The view is copied into the inner function and used later, which works because the
        // callers pass string literals that outlive it.
        return [text](HttpListener& l) { l.OnDone("text/plain", text.size(), text); };
    };
    const FailureCase cases[] = {
        {"missing file", [](HttpListener& l) { l.OnHttpError(404); }, "Update check failed: HTTP Error #404"},
        {"too large",
         [](HttpListener& l) {
             // Both this case and the broken connection begin with OnDoneInterrupted; the call
             // after it decides the reason, OnAborted for a file that is too large and OnConnLost
             // for a lost connection.
             l.OnDoneInterrupted();
             l.OnAborted();
         },
         "Update check failed: the update information is too large"},
        {"no answer", [](HttpListener& l) { l.OnHostUnreachable(); },
         "Update check failed: no answer from the update server"},
        {"broken off",
         [](HttpListener& l) {
             l.OnDoneInterrupted();
             l.OnConnLost();
         },
         "Update check failed: the connection to the update server was lost"},
        {"unreadable", body("<html>moved</html>"),
         "Update check failed: the update information could not be read"},
        {"plain http page", body("version=2.00\nurl=http://velmaro.net/nimbrel/\n"),
         "Update check failed: the download page http://velmaro.net/nimbrel/ is not an https address"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        outcomes.clear();
        Start();
        // The same check object serves each case, so a failure that left it busy would make the
        // next Start do nothing.
        http.End(c.end);
        EXPECT_EQ(outcomes, std::vector<std::string>{std::string("failed: ") + c.reason});
        EXPECT_FALSE(check.Busy());
    }
    // Failures reach the caller through the event alone, without a box.
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_TRUE(opened.empty());
}

// The user said Yes and waits for the page: a box says it did not open,
// even for a check in the background, and the day's check is done.
TEST_F(UpdateCheckTest, PageNothingCanOpenIsShownInABox) {
    browserOpens = false;
    Answer(kNewer);
    // The version was read and the user was asked, so this counts as "later" and not as a failed
    // check.
    EXPECT_EQ(outcomes, std::vector<std::string>{"later"});
    // The first box is the question, the second the error.
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[1].caption, "Error");
    EXPECT_NE(
        ui.boxes[1].text.find("Cannot open the download page https://velmaro.net/nimbrel/download.html"),
        std::string::npos);
    EXPECT_FALSE(check.Busy());
}

TEST_F(UpdateCheckTest, AddressWithoutSchemeFailsWithoutFetching) {
    // A scheme must be there and begin with a letter, so an empty one and one that starts with a
    // digit are refused like a missing one.
    for (const char* address : {"", "velmaro.net/nimbrel/update.ini", "://x", "1http://x"}) {
        SCOPED_TRACE(address);
        outcomes.clear();
        Start(address);
        // The failure is reported from within Start, before a request is made.
        EXPECT_EQ(outcomes,
                  std::vector<std::string>{"failed: Update check failed: no valid update address is set"});
    }
    EXPECT_TRUE(http.started.empty());
}

TEST_F(UpdateCheckTest, StartIsDroppedWhileTheFileIsFetched) {
    Start();
    Start();
    EXPECT_EQ(http.started.size(), 1u);
    // The running request is kept: the second Start neither replaces nor cancels it.
    EXPECT_EQ(http.dropped, 0);
    http.Complete(kNewer);
    // The answer has ended the first check, so this Start is accepted and makes the second
    // request.
    Start();
    EXPECT_EQ(http.started.size(), 2u);
}

// Runs something while its box is open, as a timer tick can in a nested
// event loop, and declines.
class BusyUi final : public Ui {
  public:
    MsgAnswer MessageBox(const std::string&, const std::string&, MsgIcon, MsgButtons) override {
        // Runs before the answer is returned, so the check is still waiting inside its question.
        whileOpen();
        return MsgAnswer::No;
    }
    bool NoticeBox(const std::string&, const std::string&) override { return false; }
    void ReportError(const std::string&) override {}

    std::function<void()> whileOpen;
};

TEST(UpdateCheckQuestion, StartIsDroppedWhileTheQuestionIsOpen) {
    test::FakeHttpClient http;
    BusyUi ui;
    // The opener can be null because BusyUi answers No, so no page is to be opened.
    UpdateCheck check(http, ui, nullptr);
    bool busyWhileOpen = false;
    ui.whileOpen = [&] {
        busyWhileOpen = check.Busy();
        // Calls back into the check from its own question. If this were accepted, a second request
        // would be counted below.
        check.Start("https://velmaro.net/nimbrel/update.ini", {});
    };
    check.Start("https://velmaro.net/nimbrel/update.ini", {});
    http.Complete(kNewer);

    EXPECT_TRUE(busyWhileOpen);
    EXPECT_EQ(http.started.size(), 1u);
    EXPECT_EQ(http.dropped, 0);
    // The dropped Start must not leave the check busy once the question is answered.
    EXPECT_FALSE(check.Busy());
}

} // namespace
} // namespace nimbrel
