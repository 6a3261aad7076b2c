/*
 * Writes the design as the lines of an HTML or text template and reads such lines back into
 * styles, shown parts and a picture name. In HTML a marker comment stands on the line directly
 * before the markup it describes, and FindMarkedTag relies on that pairing to find tags again.
 * ReadTemplate is the way in for reading; it goes through ReadTemplateStyles to
 * ExtractAfterMarker, which cuts out single values. Writer and reader share markers, key spellings
 * and attribute order, so a change to one side needs the same change on the other.
 */
#include "designer/TemplateFormat.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>

#include "core/Data.h"
#include "core/Text.h"
#include "designer/Colors.h"
#include "platform/TextFile.h"

namespace nimbrel {
namespace {

struct PartText {
    std::string_view Marker;
    std::string_view Placeholder;
};

// Ordered by part number, with part n at index n - 1. The texts are part of the file format, the
// spelling "SEPERATOR" included: changing one would leave templates already written unrecognised.
constexpr std::array<PartText, kPartCount> kParts{{
    {"<!-- PERSONAL1 -->", "%PERSONAL_MSG1%"},
    {"<!-- PERSONAL2 -->", "%PERSONAL_MSG2%"},
    {"<!-- PERSONAL3 -->", "%PERSONAL_MSG3%"},
    {"<!-- SIGN_NIMBREL -->", "%SIGN_NIMBREL%"},
    {"<!-- WEATHER -->", "%WEATHER%"},
    {"<!-- COOKIE -->", "%COOKIE%"},
    {"<!-- SEPERATOR -->", ""},
}};

// Must equal the marker of the last entry above; writing and reading the separator use this
// constant.
constexpr std::string_view kSeparatorMarker = "<!-- SEPERATOR -->";

std::string WithoutHashes(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '#'), text.end());
    return text;
}

// Zero stands for "no field", which is the answer for the table markers.
int FieldOfMarker(std::string_view marker) {
    for (int field = 1; field <= kFieldCount; ++field)
        if (PartMarker(field) == marker)
            return field;
    return 0;
}

// A value the model cannot hold is left out: written again it would be
// markup of its own (a family holding "<I>" would turn italics on), or,
// holding a ':', would be read as the value of the key it names.
std::string IfFamily(std::string value) {
    return value.find_first_of("\"<>:") == std::string::npos ? value : std::string();
}
std::string IfNoMarkup(std::string value) {
    return value.find_first_of("\"<>") == std::string::npos ? value : std::string();
}
// An empty value passes and stays empty, so a missing width or size and a malformed one come out
// alike.
std::string IfDigits(std::string value) {
    return std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })
               ? value
               : std::string();
}
std::string IfLetters(std::string value) {
    // The character is taken as unsigned because isalpha is undefined for negative values, which
    // bytes above 127 can be in a plain char.
    return std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isalpha(c) != 0; })
               ? value
               : std::string();
}
std::string IfColor(std::string value) {
    return IsColorText(value) ? value : std::string();
}

void ReadTableValues(std::string_view text, TableStyle& table) {
    // The equals sign in the key keeps BORDER apart from BORDERCOLOR. The width is overwritten
    // even with an empty value, whereas the colour below keeps its former value unless a valid one
    // is found.
    table.BorderWidth = IfDigits(ExtractAfterMarker(text, kTableMarker, "BORDER=\"", "\""));
    std::string color =
        IfColor(WithoutHashes(ExtractAfterMarker(text, kTableMarker, "BORDERCOLOR=\"", "\"")));
    if (!color.empty())
        table.BorderColor = std::move(color);
}

void ReadCellValues(std::string_view text, TableStyle& table) {
    table.Align = IfLetters(ExtractAfterMarker(text, kTableCellMarker, "ALIGN=\"", "\""));
    // The writer puts a '#' before the cell colour and the model holds it without, so it is taken
    // off before the check.
    std::string color =
        IfColor(WithoutHashes(ExtractAfterMarker(text, kTableCellMarker, "BGCOLOR=\"", "\"")));
    if (!color.empty())
        table.CellColor = std::move(color);
}

void ReadSpanValues(std::string_view text, std::string_view marker, FieldStyle& style) {
    style.Styled = true;
    style.FontFamily = IfFamily(ExtractAfterMarker(text, marker, "font-family: ", ";"));
    style.FontSize = IfDigits(ExtractAfterMarker(text, marker, "font-size: ", "pt;"));
    // "color: " also occurs inside "background-color: ", so this finds the text colour only
    // because OpeningTags writes it first. From "color: #FF0000; font-size: 10pt;
    // background-color: #FFFFFF" it takes "#FF0000" and keeps "FF0000"; the next line gets
    // "FFFFFF".
    style.FontColor = IfColor(WithoutHashes(ExtractAfterMarker(text, marker, "color: ", ";")));
    style.BackColor = IfColor(WithoutHashes(ExtractAfterMarker(text, marker, "background-color: #", "\"")));
}

void AddField(std::vector<std::string>& lines, const SigDesign& design, int field) {
    if (!design.IsShown(field))
        return;
    // Marker and content must be two neighbouring lines, as FindMarkedTag looks for a field's tags
    // only in the line after its marker.
    lines.emplace_back(PartMarker(field));
    lines.push_back(OpeningTags(design.Styles, field) + std::string(PartPlaceholder(field)) +
                    ClosingTags(design.Styles, field) + "<BR>");
}

} // namespace

std::string_view PartMarker(int part) {
    return part >= 1 && part <= kPartCount ? kParts[static_cast<std::size_t>(part - 1)].Marker : "";
}

std::string_view PartPlaceholder(int part) {
    return part >= 1 && part <= kPartCount ? kParts[static_cast<std::size_t>(part - 1)].Placeholder : "";
}

std::string OpeningTags(const TemplateStyles& styles, int field) {
    if (field < 1 || field > kFieldCount)
        return {};
    const FieldStyle& s = styles.Field(field);
    std::string tags;
    if (s.Bold)
        tags += "<B>";
    if (s.Italic)
        tags += "<I>";
    if (s.Underline)
        tags += "<U>";
    // Values not set are written as empty ones, such as "font-size: pt;", and ReadSpanValues reads
    // them back as empty.
    if (s.Styled)
        tags += "<SPAN STYLE=\"font-family: " + s.FontFamily + "; color: #" + s.FontColor +
                "; font-size: " + s.FontSize + "pt; background-color: #" + s.BackColor + "\">";
    return tags;
}

// Closes in the reverse order of OpeningTags, so the tags nest properly.
std::string ClosingTags(const TemplateStyles& styles, int field) {
    if (field < 1 || field > kFieldCount)
        return {};
    const FieldStyle& s = styles.Field(field);
    std::string tags;
    if (s.Styled)
        tags += "</SPAN>";
    if (s.Underline)
        tags += "</U>";
    if (s.Italic)
        tags += "</I>";
    if (s.Bold)
        tags += "</B>";
    return tags;
}

std::vector<std::string> HtmlTemplateLines(const SigDesign& design, const TemplateHeader& header) {
    const TableStyle& table = design.Styles.Table;
    // The first line makes the file editable later: ReadTemplate looks for kCreatedByMarker, so
    // the product title has to begin with the name that marker ends in.
    std::vector<std::string> lines{
        std::string("<!-- CREATED BY: ") + kProductTitle + " -->",
        "<!-- URL: " + header.HomePageAddress + " -->",
        "<!-- TEMPLATE CREATED: " + header.CreatedAt + " -->",
        "<!-- NAME: " + header.DisplayName + " -->",
        "<!-- DATE: %DATETIME% -->",
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">",
        "<HTML>",
        "<HEAD>",
        "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">",
        "</HEAD>",
        "<BODY>",
    };
    if (design.IsShown(kPartSeparator)) {
        lines.emplace_back(kSeparatorMarker);
        lines.emplace_back("--&nbsp;<BR>");
    }
    lines.emplace_back(kTableMarker);
    // The border colour goes out just as the model holds it, while the cell colour below gets a
    // '#'; the reader accepts both forms.
    lines.push_back("<TABLE BORDER=\"" + table.BorderWidth +
                    "\" CELLSPACING=\"1\" WIDTH=\"100%\" id=\"AutoNumber1\" BORDERCOLOR=\"" +
                    table.BorderColor + "\">");
    lines.emplace_back(kTableCellMarker);
    lines.push_back("<TR><TD WIDTH=\"100%\" ALIGN=\"" + table.Align + "\" BGCOLOR=\"#" + table.CellColor +
                    "\">");
    lines.emplace_back("<P>");
    lines.emplace_back("<!-- FONT -->");
    lines.emplace_back("<FONT SIZE=2 FACE=\"Tahoma,Arial\">");
    lines.emplace_back("<BR>");
    // Only the file name is stored, and the folder is left to the placeholder: "pics/logo.png"
    // becomes "%IMAGEPATH%logo.png". An empty path has an empty file name, and the picture lines
    // are left out.
    const std::string picture = std::filesystem::path(design.PicturePath).filename().string();
    if (!picture.empty()) {
        lines.emplace_back(kImageTopMarker);
        lines.push_back("<img border=\"0\" src=\"%IMAGEPATH%" + picture + "\"><BR>");
    }
    for (int field : kFieldOutputOrder)
        AddField(lines, design, field);
    for (const char* closing : {"</FONT>", "</P>", "</TD></TR></TABLE>", "</BODY>", "</HTML>"})
        lines.emplace_back(closing);
    return lines;
}

std::vector<std::string> TextTemplateLines(const SigDesign& design) {
    std::vector<std::string> lines;
    if (design.IsShown(kPartSeparator))
        lines.emplace_back("--");
    for (int field : kFieldOutputOrder)
        if (design.IsShown(field))
            lines.emplace_back(PartPlaceholder(field));
    return lines;
}

std::string ExtractAfterMarker(std::string_view text, std::string_view marker, std::string_view key,
                               std::string_view terminator) {
    const std::size_t markerAt = text.find(marker);
    if (markerAt == std::string_view::npos)
        return {};
    // Each step drops what has been passed, so the key is sought only behind the marker and the
    // terminator only behind the key. With the table marker, the key BORDER=" and a quote as
    // terminator, a following line <TABLE BORDER="3" gives 3.
    text.remove_prefix(markerAt + marker.size());
    const std::size_t keyAt = text.find(key);
    if (keyAt == std::string_view::npos)
        return {};
    text.remove_prefix(keyAt + key.size());
    const std::size_t end = text.find(terminator);
    if (end == std::string_view::npos)
        return {};
    // A value is the rest of its own line: one running into the next lines
    // would carry their markup into the model and, written again, into lines
    // of its own.
    const std::string_view value = text.substr(0, end);
    if (value.find_first_of("\r\n") != std::string_view::npos)
        return {};
    return std::string(value);
}

bool FindMarkedTag(const std::vector<std::string>& lines, std::string_view text, std::string_view marker,
                   std::string_view tag, TemplateStyles& styles) {
    const std::string upperTag = AsciiUpperCase(tag);
    bool found = false;
    // Written as i + 1 < size because size - 1 would wrap round for an empty list. A marker on the
    // last line has no following line and cannot match.
    for (std::size_t i = 0; i + 1 < lines.size() && !found; ++i)
        found = Contains(lines[i], marker) && Contains(lines[i + 1], upperTag);
    if (!found)
        return false;
    // For a table marker any matching tag reads all values of that marker. For a field only the
    // SPAN lookup reads values; lookups for bold, italic and underline just answer whether the tag
    // is there.
    if (marker == kTableMarker) {
        ReadTableValues(text, styles.Table);
    } else if (marker == kTableCellMarker) {
        ReadCellValues(text, styles.Table);
    } else if (upperTag == "<SPAN STYLE=") {
        if (const int field = FieldOfMarker(marker); field != 0)
            ReadSpanValues(text, marker, styles.Field(field));
    }
    return true;
}

TemplateStyles ReadTemplateStyles(const std::vector<std::string>& lines) {
    // Both forms of the same content are needed: the lines show which tag follows which marker,
    // and the joined text is what values are cut from.
    const std::string text = JoinLinesCrLf(lines);
    TemplateStyles styles;
    for (int field = 1; field <= kFieldCount; ++field) {
        const std::string_view marker = PartMarker(field);
        FieldStyle& style = styles.Field(field);
        // The lookup includes the closing bracket, so the <BR> that ends a field's line is not
        // taken for bold.
        style.Bold = FindMarkedTag(lines, text, marker, "<B>", styles) || style.Bold;
        style.Italic = FindMarkedTag(lines, text, marker, "<I>", styles) || style.Italic;
        style.Underline = FindMarkedTag(lines, text, marker, "<U>", styles) || style.Underline;
        FindMarkedTag(lines, text, marker, "<SPAN STYLE=", styles);
    }
    // Either attribute is enough to have both read, so a cell line with only one of them still
    // counts. When both are there, the second call reads the same values again and changes
    // nothing.
    FindMarkedTag(lines, text, kTableCellMarker, "ALIGN", styles);
    FindMarkedTag(lines, text, kTableCellMarker, "BGCOLOR", styles);
    FindMarkedTag(lines, text, kTableMarker, "BORDER", styles);
    FindMarkedTag(lines, text, kTableMarker, "BORDERCOLOR", styles);
    return styles;
}

bool IsTextTemplateName(std::string_view fileName) {
    // The ending need not come last: "note.txt.htm" counts as a text template.
    return Contains(AsciiUpperCase(fileName), ".TXT");
}

TemplateReadBack ReadTemplate(std::string_view fileName, const std::vector<std::string>& lines) {
    const std::string text = JoinLinesCrLf(lines);
    TemplateReadBack result;
    result.TextMode = IsTextTemplateName(fileName);
    // Fields are recognised by placeholder rather than marker, because text templates carry no
    // markers.
    for (int field = 1; field <= kFieldCount; ++field)
        result.Shown[static_cast<std::size_t>(field - 1)] = Contains(text, PartPlaceholder(field));
    // Two dashes will do for a text template, but HTML comments contain them as well, so an HTML
    // template needs the separator's own marker.
    result.Shown[kPartSeparator - 1] = Contains(text, result.TextMode ? "--" : kSeparatorMarker);
    // A name holding markup would be markup again in the written template:
    // a marker in the picture's line would move where its field is read from.
    result.PictureName = IfNoMarkup(ExtractAfterMarker(text, kImageTopMarker, "%IMAGEPATH%", "\">"));
    // Text templates can always be edited; an HTML file must carry the creator line that
    // HtmlTemplateLines writes.
    result.Editable = result.TextMode || Contains(text, kCreatedByMarker);
    if (!result.TextMode)
        result.Styles = ReadTemplateStyles(lines);
    return result;
}

} // namespace nimbrel
