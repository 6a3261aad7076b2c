/*
 * Builds the lines the designer shows, either from the design itself or from a loaded template.
 * CollectPreviewValues gathers the texts once; HtmlPreviewLines and TextPreviewLines then lay them
 * out by the design's shown parts, while FillLoadedTemplate puts them in place of a template's
 * tags. The html flag given while collecting has to match the later use, because the weather
 * report is escaped at that point and not during layout.
 */
#include "designer/Preview.h"

#include <array>

#include "designer/TemplateFormat.h"
#include "signature/CookiePicker.h"
#include "signature/HtmlEscape.h"
#include "signature/SignaturePlaceholders.h"
#include "signature/TextReplace.h"
#include "weather/ReportParser.h"

namespace nimbrel {
namespace {

// Fields 1 to 3 reach the default and map to Personal[0] to Personal[2]. The separator, part 7,
// must not be passed: its index would lie past the array.
const std::string& ValueOfField(const PreviewValues& values, int field) {
    switch (field) {
    case kPartWeather:
        return values.Weather;
    case kPartCookie:
        return values.Cookie;
    case kPartCreatedBy:
        return values.CreatedBy;
    default:
        return values.Personal[field - 1];
    }
}

} // namespace

std::string DesignerWeatherLine(const AppContext& ctx, const DialogTexts& texts, bool html) {
    // Escaping comes before the summary is put together, so the pre-text is not escaped along with
    // the report's values. The result is a separate object, and the report in ctx stays unchanged.
    const WeatherReport report = html ? HtmlEscaped(ctx.Report) : ctx.Report;
    return WeatherSummary(texts.PreText, ctx.AppSettings.CityState, report);
}

PreviewValues CollectPreviewValues(const AppContext& ctx, const DialogTexts& texts, bool html) {
    PreviewValues values;
    values.Cookie = PickCookie(ctx.AppSettings.CookieFile);
    values.Weather = DesignerWeatherLine(ctx, texts, html);
    values.CreatedBy = CreatedByLine(ctx.Service.HomePageAddress);
    for (int i = 0; i < 3; ++i)
        values.Personal[i] = texts.PersonSig[i];
    return values;
}

std::vector<std::string> HtmlPreviewLines(const SigDesign& design, const PreviewValues& values) {
    const TableStyle& table = design.Styles.Table;
    std::vector<std::string> lines;
    // The separator stands ahead of the table, not in a cell. The table itself is written even
    // when no field is shown.
    if (design.IsShown(kPartSeparator))
        lines.emplace_back("-- <BR>");
    lines.push_back("<TABLE BORDER=\"" + table.BorderWidth +
                    "\" CELLSPACING=\"1\" WIDTH=\"100%\" id=\"AutoNumber1\" BORDERCOLOR=\"" +
                    table.BorderColor + "\">");
    lines.push_back("<TR><TD WIDTH=\"100%\" ALIGN=\"" + table.Align + "\" BGCOLOR=\"#" + table.CellColor +
                    "\">");
    if (!design.PicturePath.empty())
        // A path from the file dialog may hold quotes or brackets.
        lines.push_back("<img src=\"" + HtmlEscape(design.PicturePath) + "\"><BR>");
    // Values go between the tags as they are, so markup in a cookie or personal text takes effect
    // in the viewer.
    for (int field : kFieldOutputOrder)
        if (design.IsShown(field))
            lines.push_back(OpeningTags(design.Styles, field) + ValueOfField(values, field) +
                            ClosingTags(design.Styles, field) + "<BR>");
    lines.emplace_back("</TD></TR></TABLE>");
    return lines;
}

std::vector<std::string> TextPreviewLines(const SigDesign& design, const PreviewValues& values) {
    std::vector<std::string> lines;
    if (design.IsShown(kPartSeparator))
        lines.emplace_back("--");
    for (int field : kFieldOutputOrder)
        if (design.IsShown(field))
            lines.push_back(ValueOfField(values, field));
    return lines;
}

std::vector<std::string> FillLoadedTemplate(std::vector<std::string> lines, const PreviewValues& values,
                                            const std::string& appDir) {
    // The calls work on the same lines one after another, so a tag inside an inserted value can
    // still be replaced by a later call. Changing the order can therefore change the result.
    ReplaceInLines(lines, kWeatherTag, values.Weather);
    ReplaceInLines(lines, kCookieTag, values.Cookie);
    ReplaceInLines(lines, kSignNimbrelTag, values.CreatedBy);
    ReplaceInLines(lines, kPersonal1Tag, values.Personal[0]);
    ReplaceInLines(lines, kPersonal2Tag, values.Personal[1]);
    ReplaceInLines(lines, kPersonal3Tag, values.Personal[2]);
    ReplaceInLines(lines, kImagePathTag, ImagePathValue(appDir));
    return lines;
}

} // namespace nimbrel
