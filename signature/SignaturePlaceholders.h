#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/AppContext.h"

namespace nimbrel {

inline constexpr std::string_view kBullet = "\u2022";

inline constexpr std::string_view kWeatherTag = "%WEATHER%";
inline constexpr std::string_view kImagePathTag = "%IMAGEPATH%";
inline constexpr std::string_view kDateTimeTag = "%DATETIME%";
inline constexpr std::string_view kSignNimbrelTag = "%SIGN_NIMBREL%";
inline constexpr std::string_view kPersonal1Tag = "%PERSONAL_MSG1%";
inline constexpr std::string_view kPersonal2Tag = "%PERSONAL_MSG2%";
inline constexpr std::string_view kPersonal3Tag = "%PERSONAL_MSG3%";
inline constexpr std::string_view kCookieTag = "%COOKIE%";

struct Placeholder {
    std::string_view Find;
    std::string Value;
    // Text from the network goes in as it stands: no later placeholder is
    // looked for inside it, so a report cannot call up the user's values.
    bool Sealed = false;
};

// Applied in list order: a later pair also fills what earlier unsealed
// values put in.
using PlaceholderList = std::vector<Placeholder>;

// "Created by Nimbrel v1.00 • " + the address, plain or as a link.
std::string CreatedByLine(std::string_view homePage);
std::string CreatedByLinkLine(std::string_view homePage);

// Bytes below 0x20, blank, # % * + < > and bytes from 0x80 up as %XX.
std::string PercentEncodePath(std::string_view text);
// file:// address of AppDir's templates/images/ folder, percent-encoded.
std::string ImagePathValue(std::string_view appDir);

// Short date, a blank and the long time; only the date at midnight sharp.
std::string DateTimeText(const Clock& clock);

// The form of a signature file, by the extension of its name: a text
// signature gets the plain "Created by" line, a rich-text one escaped values
// and the plain line too (HTML markup would show as text), an HTML one the
// report's values HTML-escaped.
enum class SignatureKind { Text, Html, Rtf, Other };

// What one run puts into its signatures. `cookie` is the run's cookie, or
// nothing when the cookie file is missing (then "%COOKIE%" stays).
struct SignatureValues {
    std::string Weather;     // the summary as it stands
    std::string HtmlWeather; // the summary with the report's values escaped
    std::string ImagePath;
    std::string DateTime;
    std::string SignNimbrel;      // the form the Html setting chooses
    std::string PlainSignNimbrel; // always the plain form
    std::string Personal[3];
    std::optional<std::string> Cookie;
    // Why the cookie file could not be read; empty when it could.
    std::string CookieError;
};

// Reads the settings, the report and the clock, and picks the cookie. A
// cookie file that cannot be read counts as missing; CookieError says why.
SignatureValues CollectSignatureValues(const AppContext& ctx);

// The pairs in their fixed order, with the values in the form `kind` needs.
PlaceholderList SignaturePlaceholders(const SignatureValues& values, SignatureKind kind);

} // namespace nimbrel
