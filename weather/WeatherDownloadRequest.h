#pragma once

#include <string>
#include <string_view>

#include "core/AppContext.h"
#include "core/HttpClient.h"

namespace nimbrel {

inline constexpr const char* kReportSuffix = ".TXT";

// Every byte but the unreserved ones (letters, digits, "-._~") as %XX, so a
// station name can only ever name one file below the service address.
std::string PercentEncodePathSegment(std::string_view text);

// The service address + the station, as typed, encoded + ".TXT".
std::string WeatherRequestUrl(const AppContext& ctx);

// "Nimbrel " + the home page address.
std::string UserAgentText(const AppContext& ctx);

// The connection ConnectType asks for: 0 the system's settings, 1 direct,
// 2 the configured proxy with the deciphered password. Any other value
// leaves the connection as it was; modes 0 and 1 keep the proxy values.
void ApplyConnectType(const AppContext& ctx, HttpConnection& connection);

} // namespace nimbrel
