#pragma once

#include <array>
#include <string>

namespace nimbrel {

// The seven parts of a designed signature, numbered as their check boxes'
// tags. Parts 1 to 6 are the styled fields; the separator has no style.
enum SigPart : int {
    kPartPersonal1 = 1,
    kPartPersonal2 = 2,
    kPartPersonal3 = 3,
    kPartCreatedBy = 4,
    kPartWeather = 5,
    kPartCookie = 6,
    kPartSeparator = 7,
};
inline constexpr int kPartCount = 7;
inline constexpr int kFieldCount = 6;

// The order the fields stand in every output, which is not their numbering.
inline constexpr std::array<int, kFieldCount> kFieldOutputOrder{
    kPartWeather, kPartCookie, kPartCreatedBy, kPartPersonal1, kPartPersonal2, kPartPersonal3};

// How one field is wrapped: <B>, <I>, <U> and a SPAN carrying all four
// values whenever Styled is set. Colours are RRGGBB without "#".
struct FieldStyle {
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Styled = false;
    std::string FontFamily;
    std::string FontSize;
    std::string FontColor;
    std::string BackColor;

    bool operator==(const FieldStyle&) const = default;
};

struct TableStyle {
    std::string Align = "LEFT";
    std::string CellColor = "FFFFFF";
    std::string BorderWidth = "0";
    std::string BorderColor;

    bool operator==(const TableStyle&) const = default;
};

// The styles an HTML template carries, as written and as read back.
struct TemplateStyles {
    std::array<FieldStyle, kFieldCount> Fields{}; // index 0 is field 1
    TableStyle Table;

    FieldStyle& Field(int field) { return Fields.at(static_cast<std::size_t>(field - 1)); }
    const FieldStyle& Field(int field) const { return Fields.at(static_cast<std::size_t>(field - 1)); }
    bool operator==(const TemplateStyles&) const = default;
};

// The designer's model, one per process. The Shown flags mirror the part
// check boxes; the settings dialog sets them all again when it opens.
struct SigDesign {
    std::array<bool, kPartCount> Shown{true, true, true, true, true, true, true}; // index 0 is part 1
    TemplateStyles Styles;
    std::string PicturePath;  // full path of the picture, or empty
    std::string TemplatePath; // full path of the template last loaded, or empty
    bool TextMode = false;

    bool& IsShown(int part) { return Shown.at(static_cast<std::size_t>(part - 1)); }
    bool IsShown(int part) const { return Shown.at(static_cast<std::size_t>(part - 1)); }
};

} // namespace nimbrel
