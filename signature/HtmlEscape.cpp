/*
 * Escapes text in one pass over its characters, so the ampersand that begins a replacement is
 * never escaped again; a report is escaped by building a new one, leaving the original as it was.
 */
#include "signature/HtmlEscape.h"

namespace nimbrel {

std::string HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

WeatherReport HtmlEscaped(const WeatherReport& r) {
    // The values go in by position and are all strings, so two swapped lines would still compile.
    return WeatherReport{
        HtmlEscape(r.Location),    HtmlEscape(r.ObservationTime), HtmlEscape(r.Wind),
        HtmlEscape(r.Visibility),  HtmlEscape(r.SkyConditions),   HtmlEscape(r.Weather),
        HtmlEscape(r.Temperature), HtmlEscape(r.DewPoint),        HtmlEscape(r.RelativeHumidity),
        HtmlEscape(r.Pressure)};
}

} // namespace nimbrel
