/*
 * Builds the texts that replace the tags of a signature template. CollectSignatureValues reads
 * settings, report, clock and cookie file once; SignaturePlaceholders turns that set into tag and
 * value pairs for one kind of file, without reading the clock or picking a cookie again. An empty
 * value still gets its pair, which removes the tag, while an unset cookie gets none.
 */
#include "signature/SignaturePlaceholders.h"

#include <filesystem>

#include "signature/CookiePicker.h"
#include "signature/HtmlEscape.h"
#include "signature/RtfEncode.h"
#include "weather/ReportParser.h"

namespace nimbrel {

namespace {

bool NeedsPercentEncoding(unsigned char c) {
    switch (c) {
    case ' ':
    case '#':
    case '%':
    case '*':
    case '+':
    case '<':
    case '>':
        return true;
    default:
        return c < 0x20 || c >= 0x80;
    }
}

std::string CreatedByPrefix() {
    return std::string("Created by ") + kProductTitle + " " + std::string(kBullet) + " ";
}

// Cookies switched off give an empty string, so the tag vanishes; no usable file leaves Cookie
// unset, so the tag stays. A standard exception from PickCookie ends here as CookieError, with
// Cookie still unset.
void PickRunCookie(const Options& o, SignatureValues& v) {
    if (!o.Cookies) {
        v.Cookie = std::string();
        return;
    }
    std::error_code ec;
    if (o.CookieFile.empty() || !std::filesystem::is_regular_file(o.CookieFile, ec))
        return;
    try {
        v.Cookie = PickCookie(o.CookieFile);
    } catch (const std::exception& error) {
        v.CookieError = error.what();
    }
}

} // namespace

std::string CreatedByLine(std::string_view homePage) {
    return CreatedByPrefix() + std::string(homePage);
}

std::string CreatedByLinkLine(std::string_view homePage) {
    const std::string address(homePage);
    return CreatedByPrefix() + "<a href=\"" + address + "\">" + address + "</a>";
}

std::string PercentEncodePath(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Unsigned, so that bytes from 0x80 up index kHex in range: 0xE9 splits into 14 and 9 and
        // gives %E9. A blank gives %20, but text already holding %20 becomes %2520.
        const auto c = static_cast<unsigned char>(ch);
        if (NeedsPercentEncoding(c)) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        } else {
            out += ch;
        }
    }
    return out;
}

std::string ImagePathValue(std::string_view appDir) {
    return PercentEncodePath("file://" + std::string(appDir) + "templates/images/");
}

std::string DateTimeText(const Clock& clock) {
    const LocalDateTime now = clock.Now();
    std::string text = clock.ShortDate(now);
    // Milliseconds do not count: 00:00:00.500 still gives the date alone.
    if (now.hour != 0 || now.minute != 0 || now.second != 0) {
        text += ' ';
        text += clock.LongTime(now);
    }
    return text;
}

SignatureValues CollectSignatureValues(const AppContext& ctx) {
    const Options& o = ctx.AppSettings;
    SignatureValues v;
    v.Weather = WeatherSummary(o.PreText, o.CityState, ctx.Report);
    v.HtmlWeather = WeatherSummary(o.PreText, o.CityState, HtmlEscaped(ctx.Report));
    v.ImagePath = ImagePathValue(ctx.AppDir);
    v.DateTime = DateTimeText(ctx.Platform.WallClock);
    if (o.CreatedBy) {
        v.PlainSignNimbrel = CreatedByLine(ctx.Service.HomePageAddress);
        v.SignNimbrel = o.Html ? CreatedByLinkLine(ctx.Service.HomePageAddress) : v.PlainSignNimbrel;
    }
    if (o.PersonalSigOn) {
        v.Personal[0] = o.PersonSig1;
        v.Personal[1] = o.PersonSig2;
        v.Personal[2] = o.PersonSig3;
    }
    PickRunCookie(o, v);
    return v;
}

PlaceholderList SignaturePlaceholders(const SignatureValues& v, SignatureKind kind) {
    PlaceholderList list{
        {kWeatherTag, kind == SignatureKind::Html ? v.HtmlWeather : v.Weather},
        {kImagePathTag, v.ImagePath},
        {kDateTimeTag, v.DateTime},
        {kSignNimbrelTag, kind == SignatureKind::Text ? v.PlainSignNimbrel : v.SignNimbrel},
        {kPersonal1Tag, v.Personal[0]},
        {kPersonal2Tag, v.Personal[1]},
        {kPersonal3Tag, v.Personal[2]},
    };
    // Last in the list, so no later pair looks for tags inside the cookie's text.
    if (v.Cookie)
        list.push_back({kCookieTag, *v.Cookie});
    // Runs after the cookie has joined the list, so that its text is escaped too.
    if (kind == SignatureKind::Rtf)
        for (Placeholder& pair : list)
            pair.Value = RtfEscapeText(pair.Value);
    return list;
}

} // namespace nimbrel
