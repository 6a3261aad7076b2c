/*
 * Checks the designer's field menu and style menu, and the conversion between colour text and RGB
 * values. A fixture starts each menu test with a new signature, so the designer is on. Opening a
 * field menu fixes the field that the following menu click changes, and the check marks are read
 * by opening the menu again. Colour dialogs take queued colours and count as cancelled when none
 * is left; they also record the colour they started at.
 */
#include <gtest/gtest.h>

#include "designer/Colors.h"
#include "tests/designer/DesignerFixture.h"

namespace nimbrel::test {
namespace {

class StyleMenus : public DesignerFixture {
  protected:
    void SetUp() override {
        dialogs.names.push_back("Styled one");
        Page().CreateSigBtnClick();
    }
    // Opens the field menu of a part box and chooses one item.
    void Choose(int field, int tag, bool checkedAfterToggle = false) {
        // The click carries no field number: it acts on the field whose menu was opened last, so
        // the menu must be opened first. A failed ASSERT leaves only this helper and not the test.
        ASSERT_TRUE(Page().HandleSigPopup(field).has_value());
        Page().HandleSigMenuClick(tag, checkedAfterToggle);
    }
    const FieldStyle& Field(int field) const { return design.Styles.Field(field); }
    const TableStyle& Table() const { return design.Styles.Table; }
};

TEST_F(StyleMenus, ChecksFollowTheFieldTheMenuWasOpenedOn) {
    Choose(kPartWeather, kBoldTag, true);
    EXPECT_TRUE(Page().HandleSigPopup(kPartWeather)->Bold);
    const FieldMenuChecks personal = *Page().HandleSigPopup(kPartPersonal1);
    EXPECT_FALSE(personal.Bold);
    EXPECT_FALSE(Field(kPartPersonal1).Bold);
    EXPECT_FALSE(Field(kPartWeather).Styled); // the three toggles leave Styled alone
    // The separator has no style of its own, so there is no menu to open.
    EXPECT_FALSE(Page().HandleSigPopup(kPartSeparator).has_value());
}

TEST_F(StyleMenus, FontAndSizeItemsSetTheValueStyledAndTheirCheck) {
    Choose(kPartCookie, 13);
    Choose(kPartCookie, 25);
    EXPECT_EQ(Field(kPartCookie).FontFamily, "Comic Sans MS");
    EXPECT_EQ(Field(kPartCookie).FontSize, "18");
    EXPECT_TRUE(Field(kPartCookie).Styled);
    const FieldMenuChecks checks = *Page().HandleSigPopup(kPartCookie);
    // Tag 13 checks slot 2 and tag 25, a size, checks slot 4. Each group keeps its own check.
    EXPECT_EQ(checks.Fonts,
              (std::array<bool, 9>{false, false, true, false, false, false, false, false, false}));
    EXPECT_EQ(checks.Sizes, (std::array<bool, 5>{false, false, false, false, true}));

    design.Styles.Field(kPartCookie).FontFamily = "Trebuchet MS"; // as read from a hand-made template
    // A family that the menu does not offer leaves every font unchecked.
    EXPECT_EQ(Page().HandleSigPopup(kPartCookie)->Fonts, (std::array<bool, 9>{}));
}

TEST_F(StyleMenus, ColourDialogsStartAtTheFieldColourAndCancelChangesNothingButRefreshes) {
    Choose(kPartPersonal2, kFontColorTag); // cancelled
    EXPECT_EQ(Field(kPartPersonal2), FieldStyle{});
    // The changed text shows up only if the preview is built again, which makes the refresh after
    // a cancelled dialog visible.
    texts.PersonSig[1] = "changed";
    Choose(kPartPersonal2, kBackgroundTag); // cancelled, yet rebuilt
    EXPECT_NE(std::find(Page().State().ViewerLines.begin(), Page().State().ViewerLines.end(), "changed<BR>"),
              Page().State().ViewerLines.end());

    dialogs.colors.push_back(Rgb{255, 0, 0});
    Choose(kPartPersonal2, kFontColorTag);
    EXPECT_EQ(Field(kPartPersonal2).FontColor, "FF0000");
    EXPECT_TRUE(Field(kPartPersonal2).Styled);
    design.Styles.Field(kPartPersonal3).FontColor = "0080FF";
    Choose(kPartPersonal3, kFontColorTag);
    EXPECT_EQ(dialogs.colorStarts.back(), std::make_pair(ColorDialogId::Text, Rgb{0, 128, 255}));

    // A colour not chosen yet opens at what the field shows without one.
    Choose(kPartPersonal3, kBackgroundTag);
    // White stands in for a missing background colour and black for a missing text colour.
    EXPECT_EQ(dialogs.colorStarts.back(), std::make_pair(ColorDialogId::Background, Rgb{255, 255, 255}));
    Choose(kPartCookie, kFontColorTag);
    EXPECT_EQ(dialogs.colorStarts.back(), std::make_pair(ColorDialogId::Text, Rgb{0, 0, 0}));
    design.Styles.Field(kPartCookie).BackColor = "102030";
    Choose(kPartCookie, kBackgroundTag);
    EXPECT_EQ(dialogs.colorStarts.back(), std::make_pair(ColorDialogId::Background, Rgb{16, 32, 48}));
}

TEST_F(StyleMenus, BadColourTextIsReportedAndStopsTheCommand) {
    design.Styles.Field(kPartWeather).FontColor = "12 34"; // passes the hex test, is no colour
    EXPECT_FALSE(Page().HandleSigPopup(kPartWeather).has_value());
    EXPECT_EQ(h.ui.boxes.size(), 1u);

    // The border and cell colours are parsed before the dialog opens. With text that is no colour
    // there is a message, no dialog, and the stored text stays.
    design.Styles.Table.CellColor = "GGGGGG";
    Page().HandleStyleMenuClick(kCellColorTag);
    EXPECT_EQ(h.ui.boxes.size(), 2u);
    EXPECT_TRUE(dialogs.colorStarts.empty());
    EXPECT_EQ(Table().CellColor, "GGGGGG");
}

TEST_F(StyleMenus, BorderWidthColourAndReset) {
    Page().HandleStyleMenuClick(13);
    // Tag 13 gives width 3. Without a border colour the width brings black along.
    EXPECT_EQ(Table().BorderWidth, "3");
    EXPECT_EQ(Table().BorderColor, "000000");
    EXPECT_EQ(Page().StyleBtnClick(), (std::array<bool, 5>{false, false, true, false, false}));
    dialogs.colors.push_back(Rgb{1, 2, 3});
    Page().HandleStyleMenuClick(kBorderColorTag);
    EXPECT_EQ(Table().BorderColor, "010203");
    // Choosing a border colour also sets the width, here from 3 back to 1.
    EXPECT_EQ(Table().BorderWidth, "1");
    Page().HandleStyleMenuClick(15);
    EXPECT_EQ(Table().BorderColor, "010203"); // a width keeps an existing colour

    design.Styles.Field(kPartCookie).Bold = true;
    Page().SetAlign(AlignButton::Center);
    Page().HandleStyleMenuClick(kResetStyleTag);
    // The reset takes the alignment from the button and sets the other table values to their
    // defaults. Field styles are left alone.
    EXPECT_EQ(Table(), (TableStyle{"CENTER", "FFFFFF", "0", ""}));
    EXPECT_TRUE(Field(kPartCookie).Bold);
    EXPECT_EQ(Page().StyleBtnClick(), (std::array<bool, 5>{}));
}

TEST_F(StyleMenus, HeaderCancelAndCancelledDialogsDoNothing) {
    const SigDesign before = design;
    const auto shown = Page().State().ViewerLines;
    texts.PersonSig[0] = "would show on a refresh";
    // Tags 0 and 42 match no item, and the two colour dialogs are cancelled because no colour is
    // queued. Unlike in the field menu, a cancel here does not refresh.
    for (int tag : {kBorderSubmenuTag, kCancelTag, 0, 42, kCellColorTag, kBorderColorTag})
        Page().HandleStyleMenuClick(tag);
    Page().HandleSigMenuClick(kCancelTag, false);
    EXPECT_EQ(design.Styles, before.Styles);
    EXPECT_EQ(Page().State().ViewerLines, shown);
}

TEST(Colors, ConvertBetweenTextAndRgb) {
    EXPECT_EQ(ColorToHex({255, 0, 0}), "FF0000");
    // Each channel takes two upper-case digits: 10 gives 0A, 171 gives AB and 1 gives 01.
    EXPECT_EQ(ColorToHex({10, 171, 1}), "0AAB01");
    EXPECT_EQ(HexToColor("0080FF"), (Rgb{0, 128, 255}));
    EXPECT_EQ(HexToColor("0080ff"), (Rgb{0, 128, 255}));
    // Conversion needs exactly six hex digits, in either case. IsHexText is looser and allows
    // blanks and other lengths, so text that passes it can still throw here.
    for (const char* bad : {"", "0080F", "0080FG", "#00FF00", "00 ff00"})
        EXPECT_THROW(HexToColor(bad), ColorConversionError) << bad;
    EXPECT_TRUE(IsHexText("00 ff00"));
    EXPECT_TRUE(IsHexText("A"));
    EXPECT_FALSE(IsHexText(""));
    EXPECT_FALSE(IsHexText("#00FF00"));
}

} // namespace
} // namespace nimbrel::test
