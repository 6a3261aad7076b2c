/*
 * Checks how a design model is written out as template lines and read back from them. The
 * round-trip tests build many models and expect reading to return what writing put in, except for
 * the styles of hidden fields and the folder of a picture. The other tests pin the exact line
 * order and tags, and feed hand-written lines to the reader to fix what it accepts, ignores or
 * replaces with a default. The file name passed to ReadTemplate decides between HTML and text by
 * its extension.
 */
#include <gtest/gtest.h>

#include <functional>

#include "designer/StyleMenus.h"
#include "designer/TemplateFormat.h"

namespace nimbrel {
namespace {

struct MadeDesign {
    std::string name;
    SigDesign design;
};

// Starts from a default model and lets the callback alter one field in place, so each case differs
// from the defaults only where it says so.
SigDesign WithField(int field, const std::function<void(FieldStyle&)>& change) {
    SigDesign d;
    change(d.Styles.Field(field));
    return d;
}

// Every kind of model the page's menus, boxes and buttons can make.
std::vector<MadeDesign> MenuMadeDesigns() {
    std::vector<MadeDesign> made;
    for (std::size_t i = 0; i < kFontItems.size(); ++i) {
        // Wraps round so that every font lands on a valid field even when there are more fonts
        // than fields. Fields count from 1.
        const int field = static_cast<int>(i % kFieldCount) + 1;
        made.push_back({"font " + std::string(kFontItems[i].Caption),
                        WithField(field, [&](FieldStyle& s) { ApplyFontOrSize(s, kFontItems[i].Tag); })});
    }
    // No wrap-round here: size 0 goes to field 2 and size 4 to field 6, so the field number grows
    // with the list of sizes.
    for (std::size_t i = 0; i < kSizeItems.size(); ++i)
        made.push_back({"size " + std::string(kSizeItems[i].Caption),
                        WithField(static_cast<int>(i) + 2,
                                  [&](FieldStyle& s) { ApplyFontOrSize(s, kSizeItems[i].Tag); })});
    // Runs through every combination with at least one flag set; 5, for example, is bold and
    // underlined. Styled stays false, so no span is involved.
    for (int flags = 1; flags < 8; ++flags)
        made.push_back({"B/I/U " + std::to_string(flags), WithField(kPartWeather, [&](FieldStyle& s) {
                            s.Bold = flags & 1;
                            s.Italic = flags & 2;
                            s.Underline = flags & 4;
                        })});
    // Family, size and background stay empty, so the span is written with blank values and has to
    // be read back as the same blanks.
    made.push_back({"font colour only", WithField(kPartCookie, [](FieldStyle& s) {
                        s.Styled = true;
                        s.FontColor = "FF0000";
                    })});
    made.push_back({"background only", WithField(kPartCreatedBy, [](FieldStyle& s) {
                        s.Styled = true;
                        s.BackColor = "00FF80";
                    })});
    made.push_back({"everything on one field", WithField(kPartPersonal3, [](FieldStyle& s) {
                        s = {true, true, true, true, "Times New Roman", "18", "0A0B0C", "FFFFFF"};
                    })});
    // The width is the tag minus 10.
    for (int tag = kFirstWidthTag; tag <= kLastWidthTag; ++tag) {
        SigDesign d;
        ApplyBorderWidth(d.Styles.Table, tag);
        made.push_back({"border width " + std::to_string(tag - 10), d});
    }
    SigDesign colored;
    colored.Styles.Table = {"LEFT", "C0FFEE", "1", "123ABC"};
    made.push_back({"cell and border colours", colored});
    for (const char* align : {"LEFT", "CENTER", "RIGHT"}) {
        SigDesign d;
        d.Styles.Table.Align = align;
        made.push_back({std::string("align ") + align, d});
    }
    // Only the file name goes into the template, so the folder is not expected back.
    SigDesign picture;
    picture.PicturePath = "/home/someone/Pictures/sun.png";
    made.push_back({"picture", picture});
    // Bit part - 1 decides whether a part is shown: mask 5 shows parts 1 and 3. The first personal
    // field is styled throughout, so its style is tried both shown and hidden.
    for (int mask = 0; mask < (1 << kPartCount); ++mask) {
        SigDesign d = WithField(kPartPersonal1, [](FieldStyle& s) {
            s = {true, false, true, true, "Verdana", "10", "", "EEEEEE"};
        });
        for (int part = 1; part <= kPartCount; ++part)
            d.IsShown(part) = (mask >> (part - 1)) & 1;
        made.push_back({"shown mask " + std::to_string(mask), d});
    }
    return made;
}

// A hidden field has no marker line, so nothing of its style comes back.
TemplateStyles ExpectedStyles(const SigDesign& design) {
    TemplateStyles expected = design.Styles;
    // Field numbers are part numbers too, which is why IsShown can be asked with a field.
    for (int field = 1; field <= kFieldCount; ++field)
        if (!design.IsShown(field))
            expected.Field(field) = FieldStyle{};
    return expected;
}

TEST(TemplateRoundTrip, EveryMenuMadeHtmlModelReadsBackTheSame) {
    for (const MadeDesign& made : MenuMadeDesigns()) {
        SCOPED_TRACE(made.name);
        const auto lines =
            HtmlTemplateLines(made.design, {"Name", "https://example.net/", "15/12/2026 09:30:15"});
        const TemplateReadBack back = ReadTemplate("ab12345.htm", lines);
        EXPECT_EQ(back.Shown, made.design.Shown);
        // Must hold before the styles are dereferenced; text templates return none.
        ASSERT_TRUE(back.Styles.has_value());
        EXPECT_EQ(*back.Styles, ExpectedStyles(made.design));
        EXPECT_EQ(back.PictureName, made.design.PicturePath.empty() ? "" : "sun.png");
        EXPECT_TRUE(back.Editable);
        EXPECT_FALSE(back.TextMode);
    }
}

TEST(TemplateRoundTrip, EveryShownMaskOfATextModelReadsBackTheSame) {
    for (int mask = 0; mask < (1 << kPartCount); ++mask) {
        SigDesign d;
        d.TextMode = true;
        for (int part = 1; part <= kPartCount; ++part)
            d.IsShown(part) = (mask >> (part - 1)) & 1;
        const TemplateReadBack back = ReadTemplate("ab12345.txt", TextTemplateLines(d));
        EXPECT_EQ(back.Shown, d.Shown) << "mask " << mask;
        // Text carries no styles, so the reader returns none rather than a set of defaults.
        EXPECT_TRUE(back.TextMode && back.Editable && !back.Styles);
    }
}

TEST(TemplateForm, HtmlLinesStandInTheirFixedOrder) {
    SigDesign d;
    d.PicturePath = "/pics/a b.png";
    d.Styles.Field(kPartWeather).Bold = true;
    const auto lines = HtmlTemplateLines(d, {"My Sig", "https://example.net/", "15/12/2026 09:30:15"});
    // Each part's value line follows its marker line directly, and the reader looks for a style
    // tag on exactly that next line. The separator stands before the table, outside the font
    // settings. Placeholders are written as they are, and the blank in the picture name is kept.
    const std::vector<std::string> expected{
        "<!-- CREATED BY: Nimbrel v1.00 -->",
        "<!-- URL: https://example.net/ -->",
        "<!-- TEMPLATE CREATED: 15/12/2026 09:30:15 -->",
        "<!-- NAME: My Sig -->",
        "<!-- DATE: %DATETIME% -->",
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">",
        "<HTML>",
        "<HEAD>",
        "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">",
        "</HEAD>",
        "<BODY>",
        "<!-- SEPERATOR -->",
        "--&nbsp;<BR>",
        "<!-- TABLE -->",
        "<TABLE BORDER=\"0\" CELLSPACING=\"1\" WIDTH=\"100%\" id=\"AutoNumber1\" BORDERCOLOR=\"\">",
        "<!-- TABLE CELL -->",
        "<TR><TD WIDTH=\"100%\" ALIGN=\"LEFT\" BGCOLOR=\"#FFFFFF\">",
        "<P>",
        "<!-- FONT -->",
        "<FONT SIZE=2 FACE=\"Tahoma,Arial\">",
        "<BR>",
        "<!-- IMAGE_TOP -->",
        "<img border=\"0\" src=\"%IMAGEPATH%a b.png\"><BR>",
        "<!-- WEATHER -->",
        "<B>%WEATHER%</B><BR>",
        "<!-- COOKIE -->",
        "%COOKIE%<BR>",
        "<!-- SIGN_NIMBREL -->",
        "%SIGN_NIMBREL%<BR>",
        "<!-- PERSONAL1 -->",
        "%PERSONAL_MSG1%<BR>",
        "<!-- PERSONAL2 -->",
        "%PERSONAL_MSG2%<BR>",
        "<!-- PERSONAL3 -->",
        "%PERSONAL_MSG3%<BR>",
        "</FONT>",
        "</P>",
        "</TD></TR></TABLE>",
        "</BODY>",
        "</HTML>",
    };
    EXPECT_EQ(lines, expected);
}

TEST(TemplateForm, TagsOpenInFixedOrderAndCloseInReverse) {
    TemplateStyles s;
    // The size and background are left empty on purpose: the span still lists all four keys, with
    // nothing before "pt" and nothing after "#".
    s.Field(2) = {true, true, true, true, "Arial", "", "FF0000", ""};
    EXPECT_EQ(OpeningTags(s, 2), "<B><I><U><SPAN STYLE=\"font-family: Arial; color: #FF0000; font-size: pt; "
                                 "background-color: #\">");
    EXPECT_EQ(ClosingTags(s, 2), "</SPAN></U></I></B>");
    // Numbers 0 and 7 yield empty tags instead of a failure.
    EXPECT_EQ(OpeningTags(s, 0), "");
    EXPECT_EQ(ClosingTags(s, 7), "");
}

struct ExtractCase {
    const char* text;
    const char* expected;
};

TEST(ExtractAfterMarker, TakesTheFirstMarkerThenKeyThenTerminator) {
    // The key counts only after the marker: "k=0; M k=1;" gives 1. A line break may stand between
    // marker and key but not between key and terminator, so "M k=1\r\n;" gives nothing. A failed
    // search and an empty value both come back as empty text.
    const ExtractCase cases[] = {
        {"M k=1; k=2;", "1"}, {"k=0; M k=1;", "1"},      {"M M k=1;", "1"}, {"no marker k=1;", ""},
        {"M no key", ""},     {"M k=no terminator", ""}, {"M k=;", ""},     {"k=1; M", ""},
        {"M\r\nk=1;", "1"},   {"M k=1\r\n;", ""},        {"M k=1\n2;", ""},
    };
    for (const ExtractCase& c : cases)
        EXPECT_EQ(ExtractAfterMarker(c.text, "M", "k=", ";"), c.expected) << c.text;
}

using Lines = std::vector<std::string>;

TEST(TemplateReadBack, HandMadeTemplateWithoutMarkersFollowsItsPlaceholders) {
    const TemplateReadBack back =
        ReadTemplate("hand.htm", {"<html><b>%WEATHER%</b>", "%PERSONAL_MSG2% -- </html>"});
    // Slots 1 and 4 are the second personal text and the weather. The bare " -- " does not count
    // as a separator in HTML, though it does in a text template. The lower-case bold tag has no
    // marker before it and leaves no style.
    EXPECT_EQ(back.Shown, (std::array<bool, kPartCount>{false, true, false, false, true, false, false}));
    EXPECT_EQ(*back.Styles, TemplateStyles{});
    EXPECT_EQ(back.PictureName, "");
    EXPECT_FALSE(back.Editable);
}

// A picture name that holds markup is not taken: written again, the marker
// inside it would come before the field's own and its style be read there.
TEST(TemplateReadBack, PictureNameHoldingMarkupIsLeftOut) {
    const Lines lines{"<!-- CREATED BY: Nimbrel v0.9 -->", "<!-- IMAGE_TOP -->",
                      "<img src=\"%IMAGEPATH%sun<!-- COOKIE -->.png\"><BR>", "<!-- IMAGE_TOP -->"};
    EXPECT_EQ(ReadTemplate("sig.htm", lines).PictureName, "");
    // The first quoted value is just "a"; only the text up to the last quote ends in .png. Neither
    // is returned as a picture name.
    const Lines quoted{"<!-- IMAGE_TOP -->", "<img src=\"%IMAGEPATH%a\" onload=\"x.png\">"};
    EXPECT_EQ(ReadTemplate("sig.htm", quoted).PictureName, "");
}

TEST(TemplateReadBack, TextTemplateFindsTheSeparatorInsideOtherText) {
    // The extension is matched without regard to case, and dashes in the middle of a sentence are
    // enough to show the separator.
    const TemplateReadBack back = ReadTemplate("Notes.TXT", {"Call me -- maybe", "%COOKIE%"});
    EXPECT_TRUE(back.TextMode && back.Editable);
    EXPECT_TRUE(back.Shown[kPartSeparator - 1]);
    EXPECT_TRUE(back.Shown[kPartCookie - 1]);
    EXPECT_FALSE(back.Shown[kPartWeather - 1]);
}

TEST(TemplateReadBack, MarkerOnTheLastLineNeverMatches) {
    const Lines lines{"%PERSONAL_MSG1%", "<!-- PERSONAL1 -->"};
    TemplateStyles styles;
    // The tag is expected on the line after the marker. With no such line the search must report
    // failure rather than read past the end.
    EXPECT_FALSE(FindMarkedTag(lines, "", "<!-- PERSONAL1 -->", "<B>", styles));
    EXPECT_EQ(ReadTemplate("x.htm", lines).Styles, TemplateStyles{});
}

TEST(TemplateReadBack, TagMustBeUpperCaseOnTheNextLineAndTheWalkGoesOn) {
    // The first marker's next line holds only a lower-case tag, which does not count. The search
    // then goes on to the second marker, where the underline is found.
    const Lines lines{"<!-- WEATHER -->", "<b>%WEATHER%</b>", "<!-- WEATHER -->", "<U>%WEATHER%</U>"};
    const TemplateStyles styles = *ReadTemplate("x.htm", lines).Styles;
    EXPECT_FALSE(styles.Field(kPartWeather).Bold);
    EXPECT_TRUE(styles.Field(kPartWeather).Underline);
}

struct TableCase {
    const char* name;
    Lines lines;
    TableStyle expected;
};

TEST(TemplateReadBack, TableAttributes) {
    // The expected values are alignment, cell colour, border width and border colour. A marker
    // whose next line lacks the tag leaves the defaults LEFT, FFFFFF, 0 and no colour. Once a tag
    // is found, a value that cannot be read becomes empty, except the cell colour, which falls
    // back to FFFFFF.
    const TableCase cases[] = {
        {"cell line without ALIGN", {"<!-- TABLE CELL -->", "<TR><TD>"}, {"LEFT", "FFFFFF", "0", ""}},
        // either tag found reads both values of its marker
        {"BGCOLOR without ALIGN",
         {"<!-- TABLE CELL -->", "<TD BGCOLOR=\"#00FF00\">"},
         {"", "00FF00", "0", ""}},
        {"ALIGN without ALIGN=\"", {"<!-- TABLE CELL -->", "<TR><TD ALIGN=RIGHT>"}, {"", "FFFFFF", "0", ""}},
        {"BGCOLOR without #",
         {"<!-- TABLE CELL -->", "<TD ALIGN=\"CENTER\" BGCOLOR=\"ABCDEF\">"},
         {"CENTER", "ABCDEF", "0", ""}},
        {"border colour with #",
         {"<!-- TABLE -->", "<TABLE BORDER=\"4\" BORDERCOLOR=\"#102030\">"},
         {"LEFT", "FFFFFF", "4", "102030"}},
        {"border colour without #",
         {"<!-- TABLE -->", "<TABLE BORDER=\"2\" BORDERCOLOR=\"102030\">"},
         {"LEFT", "FFFFFF", "2", "102030"}},
        {"BORDER without a value", {"<!-- TABLE -->", "<TABLE BORDER=1>"}, {"LEFT", "FFFFFF", "", ""}},
        // values the model cannot hold: written again they would be markup
        {"width and border colour that are no number and no colour",
         {"<!-- TABLE -->", "<TABLE BORDER=\"<B>\" BORDERCOLOR=\"#1020\">"},
         {"LEFT", "FFFFFF", "", ""}},
        {"alignment and cell colour that are no word and no colour",
         {"<!-- TABLE CELL -->", "<TD ALIGN=\"CENTER<I>\" BGCOLOR=\"#GGGGGG\">"},
         {"", "FFFFFF", "0", ""}},
        {"table marker on the last line",
         {"<TABLE BORDER=\"3\">", "<!-- TABLE -->"},
         {"LEFT", "FFFFFF", "0", ""}},
    };
    for (const TableCase& c : cases)
        EXPECT_EQ(ReadTemplate("x.htm", c.lines).Styles->Table, c.expected) << c.name;
}

TEST(TemplateReadBack, SpanWithOnlyAColourWritesTheSameSpanAgain) {
    // Only the text colour has a value. Reading must still mark the field as styled, or the span
    // would be lost when written again.
    const std::string span =
        "<SPAN STYLE=\"font-family: ; color: #FF0000; font-size: pt; background-color: #\">";
    const Lines lines{"<!-- COOKIE -->", span + "%COOKIE%</SPAN><BR>"};
    const TemplateStyles styles = *ReadTemplate("x.htm", lines).Styles;
    EXPECT_EQ(styles.Field(kPartCookie), (FieldStyle{false, false, false, true, "", "", "FF0000", ""}));
    EXPECT_EQ(OpeningTags(styles, kPartCookie), span);
}

// A family holding markup or another key, a size that is not a number and
// colours that are not colours are left out, so the template written from the
// model reads back as the same model.
TEST(TemplateReadBack, SpanValuesTheModelCannotHoldAreLeftOut) {
    // The weather span has four unusable values, yet the field stays styled with all of them
    // empty. The cookie's family contains a colour key of its own; kept and written back, that key
    // would come before the real one and be read in its place.
    const Lines lines{"<!-- WEATHER -->",
                      "<SPAN STYLE=\"font-family: A<X>; color: red; font-size: 1x0pt; background-color: "
                      "#12345\">%WEATHER%</SPAN><BR>",
                      "<!-- COOKIE -->",
                      "<SPAN STYLE=\"font-family: A$ color: #6A8A8A; color: #; font-size: 9pt; "
                      "background-color: #\">%COOKIE%</SPAN><BR>"};
    const TemplateStyles styles = *ReadTemplate("x.htm", lines).Styles;
    EXPECT_EQ(styles.Field(kPartWeather), (FieldStyle{false, false, false, true, "", "", "", ""}));
    EXPECT_EQ(styles.Field(kPartCookie).FontFamily, "");
    SigDesign design;
    design.Styles = styles;
    // Writing the cleaned styles and reading them again must change nothing. The header values are
    // left empty because styles do not depend on them.
    EXPECT_EQ(*ReadTemplate("x.htm", HtmlTemplateLines(design, {})).Styles, styles);
}

TEST(TemplateReadBack, TextColourWithOrWithoutHashBackgroundOnlyAfterTheHash) {
    const Lines withHash{"<!-- PERSONAL2 -->", "<SPAN STYLE=\"color: #0000FF; background-color: #111111\">x"};
    const Lines withoutHash{"<!-- PERSONAL2 -->",
                            "<SPAN STYLE=\"color: 0000FF; background-color: 111111\">x"};
    // The styles belong to a temporary result that ends with this statement, so the field is
    // copied rather than held by reference.
    const FieldStyle a = ReadTemplate("x.htm", withHash).Styles->Field(2);
    const FieldStyle b = ReadTemplate("x.htm", withoutHash).Styles->Field(2);
    EXPECT_EQ(a.FontColor, "0000FF");
    EXPECT_EQ(b.FontColor, "0000FF");
    EXPECT_EQ(a.BackColor, "111111");
    EXPECT_EQ(b.BackColor, "");
}

TEST(TemplateReadBack, PictureAndEditableMark) {
    // The version differs from the one that writing produces, so the editable mark does not depend
    // on an exact version. A template naming another creator is not editable.
    const Lines lines{"<!-- CREATED BY: Nimbrel v0.9 -->", "<!-- IMAGE_TOP -->",
                      "<img border=\"0\" src=\"%IMAGEPATH%sun.png\"><BR>"};
    const TemplateReadBack back = ReadTemplate("x.htm", lines);
    EXPECT_EQ(back.PictureName, "sun.png");
    EXPECT_TRUE(back.Editable);
    EXPECT_FALSE(ReadTemplate("x.htm", {"<!-- CREATED BY: Someone -->"}).Editable);
}

} // namespace
} // namespace nimbrel
