#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "designer/SigDesign.h"

namespace nimbrel {

// One item of a style menu: the caption the page shows, the command number
// it carries, and the value it sets.
struct MenuItem {
    std::string_view Caption;
    int Tag;
    std::string_view Value;
};

// Field menu commands.
inline constexpr int kBoldTag = 1;
inline constexpr int kItalicTag = 2;
inline constexpr int kUnderlineTag = 3;
inline constexpr int kFontColorTag = 4;
inline constexpr int kBackgroundTag = 5;
inline constexpr int kCancelTag = 255;

inline constexpr std::array<MenuItem, 9> kFontItems{{
    {"Arial", 11, "Arial"},
    {"Courier", 12, "Courier"},
    {"Comic Sans", 13, "Comic Sans MS"},
    {"Georgia", 14, "Georgia"},
    {"Impact", 15, "Impact"},
    {"Tahoma", 19, "Tahoma"},
    {"Times New Roman", 16, "Times New Roman"},
    {"Trebuchet", 17, "Trebuchet"},
    {"Verdana", 18, "Verdana"},
}};

inline constexpr std::array<MenuItem, 5> kSizeItems{{
    {"Small", 21, "8"},
    {"Normal", 22, "10"},
    {"Large", 23, "12"},
    {"X-Large", 24, "14"},
    {"XX-Large", 25, "18"},
}};

// Table menu commands; widths 1 to 5 are tags 11 to 15.
inline constexpr int kCellColorTag = 1;
inline constexpr int kBorderColorTag = 2;
inline constexpr int kResetStyleTag = 3;
inline constexpr int kBorderSubmenuTag = 99;
inline constexpr int kFirstWidthTag = 11;
inline constexpr int kLastWidthTag = 15;

// Check marks of the field menu, in the order of the tables above.
struct FieldMenuChecks {
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    std::array<bool, kFontItems.size()> Fonts{};
    std::array<bool, kSizeItems.size()> Sizes{};
};

FieldMenuChecks FieldMenuChecksFor(const FieldStyle& style);

// Check marks of the border widths "1" to "5"; none for any other width.
std::array<bool, 5> BorderWidthChecks(const TableStyle& table);

// Sets the family or size of a font or size item (Styled too); false for
// any other tag.
bool ApplyFontOrSize(FieldStyle& style, int tag);

// A width item: the width, and black when there is no border colour yet.
void ApplyBorderWidth(TableStyle& table, int tag);
void ResetTableStyle(TableStyle& table);

} // namespace nimbrel
