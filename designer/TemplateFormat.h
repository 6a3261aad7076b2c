#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "designer/SigDesign.h"

namespace nimbrel {

// The marker line and placeholder of each part, by part number.
std::string_view PartMarker(int part);
std::string_view PartPlaceholder(int part); // empty for the separator

inline constexpr std::string_view kCreatedByMarker = "<!-- CREATED BY: Nimbrel";
inline constexpr std::string_view kImageTopMarker = "<!-- IMAGE_TOP -->";
inline constexpr std::string_view kTableMarker = "<!-- TABLE -->";
inline constexpr std::string_view kTableCellMarker = "<!-- TABLE CELL -->";

// Tags that open and close field 1..6 in the order <B> <I> <U> SPAN and back;
// any other field number gives an empty text.
std::string OpeningTags(const TemplateStyles& styles, int field);
std::string ClosingTags(const TemplateStyles& styles, int field);

// What an HTML template names besides the model.
struct TemplateHeader {
    std::string DisplayName;
    std::string HomePageAddress;
    std::string CreatedAt; // short date, a blank and the long time
};

// The HTML template form line for line (without line ends).
std::vector<std::string> HtmlTemplateLines(const SigDesign& design, const TemplateHeader& header);
// One placeholder line per shown part; no header, markers or picture.
std::vector<std::string> TextTemplateLines(const SigDesign& design);

// The part of `text` after the first `marker`, then after the first `key`
// that follows, up to the first `terminator` after that; empty when any of
// the three is missing or the value would run over a line break.
std::string ExtractAfterMarker(std::string_view text, std::string_view marker, std::string_view key,
                               std::string_view terminator);

// Whether some line holds `marker` and the line after it holds `tag`
// (upper-cased); on a match the values of that marker are read into
// `styles` from the first occurrence of the marker in `text` (the field's
// SPAN for field markers, the table's attributes for the two table markers).
bool FindMarkedTag(const std::vector<std::string>& lines, std::string_view text, std::string_view marker,
                   std::string_view tag, TemplateStyles& styles);

// Reset styles, then whatever the marker lines of an HTML template give back.
TemplateStyles ReadTemplateStyles(const std::vector<std::string>& lines);

// A text template is known by ".txt" anywhere in its file name, any case.
bool IsTextTemplateName(std::string_view fileName);

// What one template file gives the designer, decided from its name and
// lines alone.
struct TemplateReadBack {
    std::array<bool, kPartCount> Shown{};
    std::string PictureName; // as named after the IMAGE_TOP marker, or empty
    bool Editable = false;
    bool TextMode = false;
    std::optional<TemplateStyles> Styles; // only for HTML templates
};

TemplateReadBack ReadTemplate(std::string_view fileName, const std::vector<std::string>& lines);

} // namespace nimbrel
