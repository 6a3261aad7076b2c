/*
 * Translates between the style menus and the design: the check marks are worked out from the
 * stored style, and a chosen command number is written back into it. Tags 11 to 15 occur in both
 * the font and the table menu, so the caller has to know which menu a tag came from.
 */
#include "designer/StyleMenus.h"

#include <string>

namespace nimbrel {

FieldMenuChecks FieldMenuChecksFor(const FieldStyle& style) {
    FieldMenuChecks checks;
    checks.Bold = style.Bold;
    checks.Italic = style.Italic;
    checks.Underline = style.Underline;
    // Only an exact match is ticked; "Georgia, serif" ticks nothing.
    for (std::size_t i = 0; i < kFontItems.size(); ++i)
        checks.Fonts[i] = style.FontFamily == kFontItems[i].Value;
    for (std::size_t i = 0; i < kSizeItems.size(); ++i)
        checks.Sizes[i] = style.FontSize == kSizeItems[i].Value;
    return checks;
}

std::array<bool, 5> BorderWidthChecks(const TableStyle& table) {
    std::array<bool, 5> checks{};
    for (int width = 1; width <= 5; ++width)
        checks[static_cast<std::size_t>(width - 1)] = table.BorderWidth == std::to_string(width);
    return checks;
}

bool ApplyFontOrSize(FieldStyle& style, int tag) {
    for (const MenuItem& item : kFontItems)
        if (item.Tag == tag) {
            style.FontFamily = item.Value;
            // Without Styled the field gets no SPAN to carry the value.
            style.Styled = true;
            return true;
        }
    for (const MenuItem& item : kSizeItems)
        if (item.Tag == tag) {
            style.FontSize = item.Value;
            style.Styled = true;
            return true;
        }
    return false;
}

void ApplyBorderWidth(TableStyle& table, int tag) {
    // Tag 13 gives "3"; the range 11 to 15 is not checked here.
    table.BorderWidth = std::to_string(tag - 10);
    if (table.BorderColor.empty())
        table.BorderColor = "000000";
}

// Align is kept. With the border colour emptied, the next width chosen brings black back.
void ResetTableStyle(TableStyle& table) {
    table.CellColor = "FFFFFF";
    table.BorderWidth = "0";
    table.BorderColor.clear();
}

} // namespace nimbrel
