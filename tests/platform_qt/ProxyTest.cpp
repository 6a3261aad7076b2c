/*
 * Checks which route a download takes for a given ConnectType. The fixture runs a second fake HTTP
 * server as the proxy next to the inherited one and gives both the same answer, so a successful
 * outcome doesn't show which of them replied; the tests look at the request lists for that.
 */
#include <gtest/gtest.h>

#include "core/Cipher.h"
#include "tests/platform_qt/DownloadFixture.h"

namespace nimbrel::test {
namespace {

class ProxyTest : public DownloadFixture {
  protected:
    ProxyTest() {
        proxy.RequireProxyCredentials("ann", "s3cret");
        proxy.Answer(200, keet);
        server.Answer(200, keet);
        Options& o = h.ctx.AppSettings;
        o.ProxyServer = "127.0.0.1";
        o.ProxyPort = proxy.Port();
        o.ProxyUser = "ann";
        // The settings hold the password enciphered, while the proxy was told the plain text, so a
        // match needs the download to decipher it first.
        o.ProxyPassword = EncipherValue("s3cret", h.ctx.Service.Cipher);
    }

    FakeHttpServer proxy;
};

TEST_F(ProxyTest, ModeTwoGoesThroughTheProxyWithTheDecipheredPassword) {
    h.ctx.AppSettings.ConnectType = 2;
    Fetch();
    EXPECT_EQ(outcomes, std::vector<bool>{true});
    EXPECT_TRUE(server.requests.empty());
    ASSERT_FALSE(proxy.requests.empty());
    const ReceivedRequest& last = proxy.requests.back();
    EXPECT_EQ(last.target, server.ServiceAddress() + "KEET.TXT");
    EXPECT_EQ(last.headers.at("proxy-authorization"), "Basic YW5uOnMzY3JldA==");
}

TEST_F(ProxyTest, ModeOneGoesDirectAlthoughProxyValuesAreSet) {
    h.ctx.AppSettings.ConnectType = 2;
    Fetch();
    // Mode two may need several requests, so the count is taken here instead of assuming one.
    const std::size_t proxied = proxy.requests.size();

    h.ctx.AppSettings.ConnectType = 1;
    Fetch();
    EXPECT_EQ(outcomes, (std::vector<bool>{true, true}));
    EXPECT_EQ(proxy.requests.size(), proxied);
    ASSERT_EQ(server.requests.size(), 1u);
    EXPECT_EQ(server.requests[0].headers.count("proxy-authorization"), 0u);
}

TEST_F(ProxyTest, RefusedCredentialsEndAsAnHttpError) {
    h.ctx.AppSettings.ConnectType = 2;
    h.ctx.AppSettings.ProxyPassword = EncipherValue("wrong", h.ctx.Service.Cipher);
    Fetch();
    // 407 is the proxy's own refusal.
    EXPECT_EQ(h.view.statusTexts, std::vector<std::string>{"HTTP Error #407"});
    EXPECT_TRUE(server.requests.empty());
}

} // namespace
} // namespace nimbrel::test
