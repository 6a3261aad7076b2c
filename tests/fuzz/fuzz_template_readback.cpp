// A template's file name (the input's first line) and its lines through the
// designer's read-back, and the model it gives through the writer and the
// read-back again.
#include <filesystem>

#include "core/Settings.h"
#include "designer/TemplateFormat.h"
#include "platform/TextFile.h"
#include "tests/fuzz/FuzzCheck.h"

using namespace nimbrel;
using fuzz::Check;

namespace {

// The picture the designer page takes from a read-back: only a name the
// images folder can hold, never a way out of it.
void CheckShownPicture(const std::string& name) {
    if (!IsPlainFileName(name))
        return;
    Check(!name.empty() && name != "." && name != "..", "picture-not-dot");
    Check(name.find('/') == std::string::npos, "picture-no-slash", name);
    Check(name.find('\0') == std::string::npos, "picture-no-nul");
}

// The picture the page takes from a read-back, or none.
std::string ShownPicture(const TemplateReadBack& readBack) {
    return IsPlainFileName(readBack.PictureName) ? readBack.PictureName : std::string();
}

// The model the designer holds after loading the read-back.
SigDesign DesignOf(const TemplateReadBack& readBack) {
    SigDesign design;
    design.Shown = readBack.Shown;
    design.TextMode = readBack.TextMode;
    if (readBack.Styles)
        design.Styles = *readBack.Styles;
    design.PicturePath = ShownPicture(readBack);
    return design;
}

std::vector<std::string> Written(const SigDesign& design) {
    if (design.TextMode)
        return TextTemplateLines(design);
    return HtmlTemplateLines(design, TemplateHeader{"fuzz", "https://example.org", "1/2/2026 10:00:00"});
}

// The styles a template can carry: the writer leaves a hidden field out,
// and with it the style the model keeps for it.
TemplateStyles WrittenStyles(const TemplateReadBack& readBack) {
    TemplateStyles styles = *readBack.Styles;
    for (int field = 1; field <= kFieldCount; ++field)
        if (!readBack.Shown[static_cast<std::size_t>(field - 1)])
            styles.Field(field) = FieldStyle{};
    return styles;
}

// Which style came back different, for the finding's message.
std::string StyleDifference(const TemplateStyles& a, const TemplateStyles& b) {
    for (int field = 1; field <= kFieldCount; ++field) {
        const FieldStyle& x = a.Field(field);
        const FieldStyle& y = b.Field(field);
        if (!(x == y))
            return "field " + std::to_string(field) + ": [" + x.FontFamily + "|" + x.FontSize + "|" +
                   x.FontColor + "|" + x.BackColor + "|" + std::to_string(x.Bold) + std::to_string(x.Italic) +
                   std::to_string(x.Underline) + std::to_string(x.Styled) + "] became [" + y.FontFamily +
                   "|" + y.FontSize + "|" + y.FontColor + "|" + y.BackColor + "|" + std::to_string(y.Bold) +
                   std::to_string(y.Italic) + std::to_string(y.Underline) + std::to_string(y.Styled) + "]";
    }
    return "table: [" + a.Table.Align + "|" + a.Table.CellColor + "|" + a.Table.BorderWidth + "|" +
           a.Table.BorderColor + "] became [" + b.Table.Align + "|" + b.Table.CellColor + "|" +
           b.Table.BorderWidth + "|" + b.Table.BorderColor + "]";
}

void CheckSameModel(const TemplateReadBack& first, const TemplateReadBack& again) {
    Check(first.Shown == again.Shown, "round-trip-shown");
    Check(first.TextMode == again.TextMode, "round-trip-text-mode");
    if (first.Styles && again.Styles)
        Check(WrittenStyles(first) == WrittenStyles(again), "round-trip-styles",
              StyleDifference(WrittenStyles(first), WrittenStyles(again)));
    // A text template carries no picture.
    if (!first.TextMode)
        Check(ShownPicture(first) == ShownPicture(again), "round-trip-picture", again.PictureName);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [fileName, text] = fuzz::FirstLineAndRest(fuzz::AsText(data, size));
    const TemplateReadBack first = ReadTemplate(fileName, SplitLines(text));
    CheckShownPicture(first.PictureName);
    Check(first.Styles.has_value() != first.TextMode, "styles-only-for-html");
    const TemplateReadBack again = ReadTemplate(fileName, Written(DesignOf(first)));
    CheckShownPicture(again.PictureName);
    CheckSameModel(first, again);
    Check(again.Editable, "written-template-editable");
    return 0;
}
