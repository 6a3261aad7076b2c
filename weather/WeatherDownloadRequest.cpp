/*
 * Builds what a report request needs from the settings: its address, its user agent text and its
 * connection. The functions keep no state, and ApplyConnectType writes into the connection it is
 * given.
 */
#include "weather/WeatherDownloadRequest.h"

#include "core/Cipher.h"

namespace nimbrel {

namespace {

// Spelled-out ASCII ranges keep the result independent of the locale.
bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

} // namespace

std::string PercentEncodePathSegment(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            out += ch;
            continue;
        }
        // The high four bits give the first digit, the low four the second: "/" is 0x2F and
        // becomes "%2F".
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 0x0F];
    }
    return out;
}

std::string WeatherRequestUrl(const AppContext& ctx) {
    // No separator is added, so the service address must already end with one.
    return ctx.Service.WeatherServiceAddress + PercentEncodePathSegment(ctx.AppSettings.StationID) +
           kReportSuffix;
}

std::string UserAgentText(const AppContext& ctx) {
    return "Nimbrel " + ctx.Service.HomePageAddress;
}

void ApplyConnectType(const AppContext& ctx, HttpConnection& connection) {
    const Options& o = ctx.AppSettings;
    switch (o.ConnectType) {
    case 0:
        connection.Mode = ConnectionMode::System;
        break;
    case 1:
        connection.Mode = ConnectionMode::Direct;
        break;
    case 2:
        connection.Mode = ConnectionMode::Proxy;
        connection.ProxyServer = o.ProxyServer;
        connection.ProxyPort = o.ProxyPort;
        connection.ProxyUser = o.ProxyUser;
        // Deciphered only in proxy mode, so the other modes never touch the stored password.
        connection.ProxyPassword = DecipherValue(o.ProxyPassword, ctx.Service.Cipher);
        break;
    default:
        break;
    }
}

} // namespace nimbrel
