/*
 * Drives the template designer page through its click and change handlers and checks the page
 * state, the design model, the files and the message boxes that result. The fixture's Page() hands
 * out the page, which works on the shared design, while dialogs, texts and h supply scripted
 * answers, personal texts and settings. Answers must be queued before the click that consumes
 * them. One table test replays action sequences on a fresh page and compares a whole row of state;
 * the others follow loading, deleting and previewing step by step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/TemplateCatalogue.h"
#include "tests/designer/DesignerFixture.h"

namespace nimbrel::test {
namespace {

namespace fs = std::filesystem;

// The weather text that the fixture's unchanged report produces. Tests that change SkyConditions
// must spell out their own line.
const std::string kWeatherLine = "Now in Alabaster, Alabama Overcast, 46F Wind:SSW at 7mph";

// The columns of the page's state table after one sequence of user actions.
struct PageRow {
    bool sigNameEnabled;
    std::string sigNameText;
    // The expected rows write each ControlState as {Enabled, Checked}.
    ControlState editSig;
    bool create;
    bool save;
    ControlState sigHtml;
    bool designer;
    std::string templateFile; // file name of TemplatePath
    std::optional<std::string> selected;
    // True only when the HTML viewer and the plain-text memo are both empty, so the row does not
    // tell which of the two holds the preview.
    bool previewEmpty;

    // A new column joins the comparison by itself but must be added to operator<< by hand, or a
    // failure could print two rows that look the same.
    bool operator==(const PageRow&) const = default;
};

// GoogleTest calls this when rows differ. Booleans print as digits, so "EditSig 10" means enabled
// and not checked.
std::ostream& operator<<(std::ostream& out, const PageRow& r) {
    return out << "SigName " << r.sigNameEnabled << " '" << r.sigNameText << "' EditSig " << r.editSig.Enabled
               << r.editSig.Checked << " Create " << r.create << " Save " << r.save << " SigHtml "
               << r.sigHtml.Enabled << r.sigHtml.Checked << " designer " << r.designer << " template '"
               << r.templateFile << "' selected '" << r.selected.value_or("(none)") << "' previewEmpty "
               << r.previewEmpty;
}

class DesignerStateTable : public DesignerFixture {
  protected:
    // The picture and style buttons have no column; here they must follow DesignerEnabled. That
    // holds for HTML designs only: in text mode both are off while the designer is on, so a case
    // that switches to text while editing would fail here. EXPECT is used because ASSERT cannot
    // stand in a function that returns a value.
    PageRow Row() {
        const DesignerPageState& s = Page().State();
        EXPECT_EQ(s.PicButtonEnabled, s.DesignerEnabled);
        EXPECT_EQ(s.StyleBtnEnabled, s.DesignerEnabled);
        // The path is cut to its file name so that expected rows do not depend on where the test
        // folder lies. An empty path gives an empty name.
        return {s.SigName.Enabled,
                s.SigNameText,
                s.EditSig,
                s.CreateSigBtn.Enabled,
                s.SaveSigBtn.Enabled,
                s.SigHtml,
                s.DesignerEnabled,
                fs::path(design.TemplatePath).filename().string(),
                s.SigBoxSelected,
                s.ViewerLines.empty() && s.MemoLines.empty()};
    }
};

// The cases share one set of templates, settings and dialogs, so what one case does to the files
// is seen by the cases after it.
TEST_F(DesignerStateTable, EachOperationLeavesThePageInItsState) {
    struct Case {
        const char* name;
        std::function<void(TemplateDesigner&, FakeDialogs&)> steps;
        PageRow expected;
    };
    // The returned function outlives this call, so it has to capture the name by value; a
    // reference would dangle.
    const auto load = [](const char* name) {
        return [=](TemplateDesigner& p, FakeDialogs&) { p.SigBoxChange(name); };
    };
    // The name must be queued before the click: with an empty queue the dialog counts as
    // cancelled. Two cases create "New one"; the first never saves it, so the name is still free
    // for the second.
    const auto create = [](TemplateDesigner& p, FakeDialogs& d) {
        d.names.push_back("New one");
        p.CreateSigBtnClick();
    };
    // Read "hand-made template loaded" as: name box off but showing Hand, EditSig off (it is on
    // for Mine), Create on, Save off, SigHtml off but checked, designer off, then the file, the
    // selection and a filled preview.
    const Case cases[] = {
        {"dialog created",
         [](TemplateDesigner&, FakeDialogs&) {},
         {false, "", {false, false}, true, false, {false, false}, false, "", std::nullopt, true}},
        {"designer-made template loaded",
         load("Mine"),
         {false, "Mine", {true, false}, true, false, {false, true}, false, "mine.htm", "Mine", false}},
        {"hand-made template loaded",
         load("Hand"),
         {false, "Hand", {false, false}, true, false, {false, true}, false, "hand.htm", "Hand", false}},
        {"text template loaded",
         load("Text Only"),
         {false,
          "Text Only",
          {true, false},
          true,
          false,
          {false, false},
          false,
          "nb_text.txt",
          "Text Only",
          false}},
        {"EditSig checked",
         [&](TemplateDesigner& p, FakeDialogs& d) {
             load("Mine")(p, d);
             // Starting to edit swaps the buttons: Create goes off and Save on, and the name can
             // be changed while the list selection stays.
             p.EditSigClick(true);
         },
         {true, "Mine", {true, true}, false, true, {false, true}, true, "mine.htm", "Mine", false}},
        {"EditSig unchecked",
         [&](TemplateDesigner& p, FakeDialogs& d) {
             load("Mine")(p, d);
             p.EditSigClick(true);
             // Unchecking must lead back to exactly the row of a plain load of the same template.
             p.EditSigClick(false);
         },
         {false, "Mine", {true, false}, true, false, {false, true}, false, "mine.htm", "Mine", false}},
        {"Create New accepted",
         create,
         {true, "New one", {false, false}, true, true, {true, true}, true, "", std::nullopt, false}},
        {"saved",
         [&](TemplateDesigner& p, FakeDialogs& d) {
             create(p, d);
             // A save empties the name and the template path and turns the designer off, but the
             // name box stays enabled and the preview keeps its lines.
             p.SaveSigBtnClick();
         },
         {true, "", {false, false}, true, false, {false, true}, false, "", std::nullopt, false}},
        {"Cancel while editing",
         [&](TemplateDesigner& p, FakeDialogs& d) {
             load("Mine")(p, d);
             p.EditSigClick(true);
             // Cancel ends in the same row as a save. With nothing loaded it differs in two
             // columns: the name box stays off and the preview stays empty.
             p.CancelClick();
         },
         {true, "", {false, false}, true, false, {false, true}, false, "", std::nullopt, false}},
        {"Cancel with nothing loaded",
         [](TemplateDesigner& p, FakeDialogs&) { p.CancelClick(); },
         {false, "", {false, false}, true, false, {false, true}, false, "", std::nullopt, true}},
        {"deleted while editing",
         [&](TemplateDesigner& p, FakeDialogs& d) {
             load("Mine")(p, d);
             p.EditSigClick(true);
             // Unlike Cancel, this also empties the preview. The case stands last because it
             // removes the template that earlier cases load.
             p.DeleteSigBtnClick();
         },
         {true, "", {false, false}, true, false, {false, true}, false, "", std::nullopt, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Page and model both carry state over, so both start anew for each case. Files, settings
        // and dialog answers are not reset.
        page.reset();
        design = SigDesign{};
        c.steps(Page(), dialogs);
        EXPECT_EQ(Row(), c.expected);
        // Only errors are ruled out; message boxes, such as the question before a delete, are
        // recorded in a separate list.
        EXPECT_TRUE(h.ui.errors.empty());
    }
}

class DesignerLoad : public DesignerFixture {};

TEST_F(DesignerLoad, ShowsTheTemplateWithTheDesignerValuesAndReadsItsStyles) {
    // The text holds its own placeholder, and the expected line keeps it unreplaced: a value put
    // into the template is not searched for placeholders again.
    texts.PersonSig[0] = "Me %PERSONAL_MSG1%";
    Page().SigBoxChange("Hand");
    EXPECT_EQ(Page().State().ViewerLines,
              std::vector<std::string>{"<p>Me %PERSONAL_MSG1% " + kWeatherLine + "</p>"});
    // Slots are part numbers minus one, so slots 0 and 4 stand for the first personal text and the
    // weather.
    EXPECT_EQ(design.Shown, (std::array<bool, kPartCount>{true, false, false, false, true, false, false}));
    EXPECT_EQ(design.Styles, TemplateStyles{});
    EXPECT_EQ(Page().State().Align, AlignButton::Left);

    Page().SigBoxChange("Mine");
    EXPECT_TRUE(design.Styles.Field(kPartPersonal1).Bold);
    EXPECT_EQ(Page().State().Align, AlignButton::Right);
    // Loading Hand a second time shows that an HTML load replaces the styles rather than merging
    // them: the bold that Mine brought must be gone.
    Page().SigBoxChange("Hand");
    EXPECT_FALSE(design.Styles.Field(kPartPersonal1).Bold);
}

TEST_F(DesignerLoad, TextTemplateKeepsTheStylesAndShowsPlainValues) {
    // Set before the load, because loading fills in the values. The ampersand must reach the memo
    // unescaped.
    h.ctx.Report.SkyConditions = "Fog & Mist";
    Page().SigBoxChange("Mine");
    // This has to be a copy; a reference would compare the styles with themselves.
    const TemplateStyles before = design.Styles;
    Page().SigBoxChange("Text Only");
    EXPECT_TRUE(design.TextMode);
    EXPECT_EQ(design.Styles, before);
    const DesignerPageState& s = Page().State();
    EXPECT_TRUE(s.MemoShown);
    EXPECT_FALSE(s.ViewerShown);
    EXPECT_EQ(s.MemoLines, (std::vector<std::string>{
                               "Now in Alabaster, Alabama Fog & Mist, 46F Wind:SSW at 7mph", kCookieLine}));
}

TEST_F(DesignerLoad, PictureOnlyFromAPlainNameInTheImagesFolder) {
    // Both files exist, so the empty path for P2 comes from the folder steps in its name and not
    // from a missing file. P3 covers the missing file.
    WriteFile(h.AppDirPath() / "templates" / "images" / "sun.png", "png");
    WriteFile(h.AppDirPath() / "secret.png", "png");
    const auto withPicture = [](const std::string& name) {
        return "<!-- IMAGE_TOP -->\r\n<img src=\"%IMAGEPATH%" + name + "\"><BR>\r\n";
    };
    AddTemplate("p1.htm", "P1", withPicture("sun.png"));
    AddTemplate("p2.htm", "P2", withPicture("../../secret.png"));
    AddTemplate("p3.htm", "P3", withPicture("gone.png"));
    Page().FillSigBox();
    Page().SigBoxChange("P1");
    EXPECT_EQ(design.PicturePath, (h.AppDirPath() / "templates" / "images" / "sun.png").string());
    // P1 has just set a picture, so the empty result also proves that the earlier path is dropped.
    Page().SigBoxChange("P2");
    EXPECT_EQ(design.PicturePath, "");
    Page().SigBoxChange("P3");
    EXPECT_EQ(design.PicturePath, "");
}

TEST_F(DesignerLoad, FailuresStopTheLoadAndAreReported) {
    Page().SigBoxChange(std::nullopt); // text typed into the list
    EXPECT_EQ(design.TemplatePath, "");
    Page().SigBoxChange("No such name");
    EXPECT_EQ(design.TemplatePath, "");
    // Neither an empty selection nor an unknown name is worth a message; both are passed over
    // silently.
    EXPECT_TRUE(h.ui.boxes.empty());

    fs::remove(TemplateFile("hand.htm"));
    Page().SigBoxChange("Hand");
    ASSERT_EQ(h.ui.boxes.size(), 1u);
    EXPECT_NE(h.ui.boxes[0].text.find("hand.htm"), std::string::npos);
    EXPECT_FALSE(Page().State().DesignerEnabled);

    // A missing cookie file is recorded under errors and not as a box. The load ends with no
    // template path, yet SigHtml stays checked.
    fs::remove(h.ctx.AppSettings.CookieFile);
    Page().SigBoxChange("Mine");
    EXPECT_EQ(h.ui.errors.size(), 1u);
    EXPECT_EQ(design.TemplatePath, "");
    EXPECT_TRUE(Page().State().SigHtml.Checked);
}

TEST_F(DesignerLoad, ListLeavesOutRichTextAndMissingFilesSortedWithoutCase) {
    AddTemplate("nb_rtf.rtf", "Rich Text Format", "{\\rtf1}");
    AddTemplate("low.htm", "apple", "x");
    RegisterTemplate(h.ctx, "Gone", "gone.htm");
    // The first call builds the page and building fills the list, so the templates have to be
    // registered before it. A sort by character code would put "apple" last, since lower-case
    // letters come after upper-case ones.
    Page();
    EXPECT_EQ(Page().State().SigBoxItems,
              (std::vector<std::string>{"apple", "Default Signature", "Hand", "Mine", "Text Only"}));
    EXPECT_EQ(Page().State().SigBoxText, kSigBoxPrompt);
}

TEST_F(DesignerLoad, DeleteRemovesEntryAndFileButNeverTheDefaults) {
    Page().SigBoxChange("Default Signature");
    Page().DeleteSigBtnClick();
    ASSERT_EQ(h.ui.boxes.size(), 1u);
    EXPECT_EQ(h.ui.boxes[0].text, kCannotDeleteDefaultMessage);
    EXPECT_TRUE(fs::exists(TemplateFile("nb_html.htm")));

    Page().SigBoxChange("Hand");
    // The answer serves one box only. Cancelling keeps the file and the selection, so the next
    // click needs no new choice and gets the default answer, which confirms.
    h.ui.SetNextAnswer(MsgAnswer::Cancel);
    Page().DeleteSigBtnClick();
    EXPECT_TRUE(fs::exists(TemplateFile("hand.htm")));
    Page().DeleteSigBtnClick();
    EXPECT_EQ(h.ui.boxes.back().text, "Delete Hand Template File?");
    EXPECT_EQ(h.ui.boxes.back().caption, "Confirm");
    EXPECT_FALSE(fs::exists(TemplateFile("hand.htm")));
    EXPECT_FALSE(DisplayNameInUse(h.ctx, "Hand"));
    EXPECT_EQ(Page().State().SigBoxItems,
              (std::vector<std::string>{"Default Signature", "Mine", "Text Only"}));

    // Boxes pile up over the whole test, so the check compares with the count so far.
    const std::size_t boxes = h.ui.boxes.size();
    Page().DeleteSigBtnClick(); // nothing selected
    EXPECT_EQ(h.ui.boxes.size(), boxes);
}

TEST_F(DesignerLoad, DeleteOfAnEntryWhoseFileIsGoneStillRemovesTheEntry) {
    // The template must be chosen while its file still exists, since loading a missing file fails.
    Page().SigBoxChange("Hand");
    fs::remove(TemplateFile("hand.htm"));
    Page().DeleteSigBtnClick();
    EXPECT_FALSE(DisplayNameInUse(h.ctx, "Hand"));
}

TEST_F(DesignerLoad, AnEntryThatIsNoPlainFileNameIsNeitherListedNorDeleted) {
    WriteFile(h.AppDirPath() / "victim.htm", "keep me");
    RegisterTemplate(h.ctx, "Evil", "../victim.htm");
    EXPECT_EQ(std::count(Page().State().SigBoxItems.begin(), Page().State().SigBoxItems.end(), "Evil"), 0);
    // Being absent from the list is not enough: the handler accepts a name directly, so load and
    // delete must refuse the entry too. The delete does not even ask.
    Page().SigBoxChange("Evil");
    Page().DeleteSigBtnClick();
    EXPECT_EQ(ReadFile(h.AppDirPath() / "victim.htm"), "keep me");
    EXPECT_TRUE(h.ui.boxes.empty());
}

TEST_F(DesignerLoad, DoubleClickCopiesTheSignatureFileOfTheLoadedTemplate) {
    // With nothing loaded the result is the bare folder. The expected path for Mine adds no
    // separator, so SigFolder must already end in one.
    EXPECT_EQ(Page().SigBoxDblClick(), h.ctx.AppSettings.SigFolder);
    Page().SigBoxChange("Mine");
    EXPECT_EQ(Page().SigBoxDblClick(), h.ctx.AppSettings.SigFolder + "SIG_mine.htm");
}

class DesignerPreview : public DesignerFixture {
  protected:
    // Turns the designer on with a new design. Without that, changes to the parts do not refresh
    // the preview.
    void StartNew() {
        dialogs.names.push_back("Fresh");
        Page().CreateSigBtnClick();
    }
    // Sets every part, numbered from 1, to shown or hidden. An empty list hides them all.
    void ShowOnly(std::initializer_list<int> parts) {
        for (int part = 1; part <= kPartCount; ++part)
            Page().SetPartShown(part, std::find(parts.begin(), parts.end(), part) != parts.end());
    }
};

TEST_F(DesignerPreview, NothingShown) {
    StartNew();
    ShowOnly({});
    // These three lines frame every HTML preview. The first shown part therefore stands at index
    // 2, or at index 3 when the separator comes before the table.
    EXPECT_EQ(Page().State().ViewerLines,
              (std::vector<std::string>{
                  "<TABLE BORDER=\"0\" CELLSPACING=\"1\" WIDTH=\"100%\" id=\"AutoNumber1\" BORDERCOLOR=\"\">",
                  "<TR><TD WIDTH=\"100%\" ALIGN=\"LEFT\" BGCOLOR=\"#FFFFFF\">", "</TD></TR></TABLE>"}));
    // Text mode turns off only the picture and style buttons; the designer itself stays on.
    Page().SigHtmlClick(false);
    EXPECT_TRUE(design.TextMode);
    EXPECT_TRUE(Page().State().MemoShown);
    EXPECT_TRUE(Page().State().MemoLines.empty());
    EXPECT_FALSE(Page().State().PicButtonEnabled);
    EXPECT_FALSE(Page().State().StyleBtnEnabled);
    EXPECT_TRUE(Page().State().DesignerEnabled);
}

TEST_F(DesignerPreview, SeparatorStandsBeforeTheTableAndFieldsCarryTheirTags) {
    StartNew();
    // Writing to the model does not redraw; the style shows because ShowOnly refreshes afterwards.
    // The empty background still leaves a bare "#" in the tag.
    design.Styles.Field(kPartWeather) = {true, false, false, true, "Arial", "10", "FF0000", ""};
    ShowOnly({kPartSeparator, kPartWeather});
    const auto& lines = Page().State().ViewerLines;
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "-- <BR>");
    EXPECT_EQ(lines[3],
              "<B><SPAN STYLE=\"font-family: Arial; color: #FF0000; font-size: 10pt; background-color: "
              "#\">" +
                  kWeatherLine + "</SPAN></B><BR>");
}

TEST_F(DesignerPreview, AllPartsInTheirOrderWithThePictureByFullPath) {
    StartNew();
    // The name holds an ampersand and quotes, which must be escaped to stay inside the src
    // attribute.
    const fs::path sun = h.env.Root() / "pics" / "sun & \"moon\".png";
    WriteFile(sun, std::string("\x89PNG\r\n\x1A\n", 8));
    dialogs.pictures.push_back(sun.string());
    Page().PicButtonClick();
    EXPECT_EQ(dialogs.pictureFolder, h.ctx.AppDir + "templates/images/");
    // The two table lines are copied from the page, so this test checks only their position. The
    // lone "<BR>" is the empty third personal text, which still takes a line.
    const std::vector<std::string> expected{
        "-- <BR>",
        Page().State().ViewerLines[1],
        Page().State().ViewerLines[2],
        "<img src=\"" + h.env.Root().string() + "/pics/sun &amp; &quot;moon&quot;.png\"><BR>",
        kWeatherLine + "<BR>",
        std::string(kCookieLine) + "<BR>",
        "Created by Nimbrel v1.00 \u2022 https://velmaro.net/nimbrel/<BR>",
        "Jo Doe<BR>",
        "555-0100<BR>",
        "<BR>",
        "</TD></TR></TABLE>"};
    EXPECT_EQ(Page().State().ViewerLines, expected);
}

TEST_F(DesignerPreview, WeatherValuesAreEscapedInHtmlOnly) {
    h.ctx.Report.SkyConditions = "<b>Fog & \"Mist\"</b>";
    StartNew();
    ShowOnly({kPartWeather});
    EXPECT_EQ(
        Page().State().ViewerLines[2],
        "Now in Alabaster, Alabama &lt;b&gt;Fog &amp; &quot;Mist&quot;&lt;/b&gt;, 46F Wind:SSW at 7mph<BR>");
    Page().SigHtmlClick(false);
    EXPECT_EQ(Page().State().MemoLines[0],
              "Now in Alabaster, Alabama <b>Fog & \"Mist\"</b>, 46F Wind:SSW at 7mph");
}

TEST_F(DesignerPreview, AlignmentButtonSetsTheModelAtTheNextRefresh) {
    Page().SigBoxChange("Mine"); // loaded as RIGHT
    Page().SetAlign(AlignButton::Center);
    EXPECT_EQ(design.Styles.Table.Align, "RIGHT"); // the designer is off: no refresh
    Page().EditSigClick(true);
    // A change to a part while the designer is on brings the refresh that copies the chosen button
    // into the model.
    Page().SetPartShown(kPartCookie, true);
    EXPECT_EQ(design.Styles.Table.Align, "CENTER");
}

TEST_F(DesignerPreview, UnsavedTextsShowAtTheNextRefreshAndAMissingCookieKeepsThePreview) {
    StartNew();
    ShowOnly({kPartPersonal3});
    texts.PersonSig[2] = "typed just now";
    // The part is shown already; setting the same value again still refreshes and picks up the new
    // text.
    Page().SetPartShown(kPartPersonal3, true);
    EXPECT_EQ(Page().State().ViewerLines[2], "typed just now<BR>");
    const auto before = Page().State().ViewerLines;
    // The cookie part is hidden here, yet the refresh still needs the cookie file. When that
    // fails, the old preview stays whole, without the newly shown part.
    fs::remove(h.ctx.AppSettings.CookieFile);
    Page().SetPartShown(kPartPersonal1, true);
    EXPECT_EQ(Page().State().ViewerLines, before);
    EXPECT_EQ(h.ui.errors.size(), 1u);
}

TEST_F(DesignerPreview, ClicksWhileTheDesignerIsOffDoNotRefresh) {
    Page().SigBoxChange("Hand");
    const auto shown = Page().State().ViewerLines;
    Page().SetPartShown(kPartCookie, false);
    Page().SetAlign(AlignButton::Right);
    EXPECT_EQ(Page().State().ViewerLines, shown);
}

TEST_F(DesignerPreview, CreateNewRefusesBadNamesAndResetsTableAndPicture) {
    Page().CreateSigBtnClick(); // cancelled: the preset comes back
    dialogs.names = {"", "Mine"};
    Page().CreateSigBtnClick();
    Page().CreateSigBtnClick();
    // One box for each attempt: the cancelled dialog, the empty name and the name already taken.
    ASSERT_EQ(h.ui.boxes.size(), 3u);
    EXPECT_EQ(h.ui.boxes[0].text, kInvalidNameMessage);
    EXPECT_EQ(h.ui.boxes[1].text, kInvalidNameMessage);
    EXPECT_EQ(h.ui.boxes[2].text, kNameExistsOnCreateMessage);
    EXPECT_FALSE(Page().State().DesignerEnabled);

    Page().SigBoxChange("Mine");
    // Set by hand to values a new design must not keep, so that the reset can be seen.
    design.PicturePath = "/pics/a.png";
    design.Styles.Table = {"RIGHT", "123456", "3", "000000"};
    dialogs.names = {"mine", "   "};
    Page().CreateSigBtnClick(); // differs in letter case only
    EXPECT_EQ(Page().State().SigNameText, "mine");
    // the alignment follows the Right button the load of "Mine" chose
    EXPECT_EQ(design.Styles.Table, (TableStyle{"RIGHT", "FFFFFF", "0", ""}));
    // Only the table style and the picture are reset; field styles carry over from the template
    // loaded before.
    EXPECT_TRUE(design.Styles.Field(kPartPersonal1).Bold);
    EXPECT_EQ(design.PicturePath, "");
    Page().CreateSigBtnClick(); // blanks only count as no name
    EXPECT_EQ(h.ui.boxes.back().text, kInvalidNameMessage);
    EXPECT_EQ(Page().State().SigNameText, "mine");
}

} // namespace
} // namespace nimbrel::test
