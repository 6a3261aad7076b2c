/*
 * Drives the designer page through its click and change handlers, then checks what a save left
 * behind: the message box, the bytes of the template file, the catalogue entry and the copied
 * picture. Answers to dialogs are queued before the click that uses them. Most page tests start a
 * new template or open an existing one for editing, change the design or the name, and save. The
 * last three tests call the naming and copying functions directly, with seeded generators and
 * temporary folders, so that their results can be repeated.
 */
#include <gtest/gtest.h>

#include "core/TemplateCatalogue.h"
#include "designer/TemplateLoad.h"
#include "designer/TemplateSave.h"
#include "platform/TextFile.h"
#include "signature/SignatureGenerator.h"
#include "tests/designer/DesignerFixture.h"

namespace nimbrel::test {
namespace {

namespace fs = std::filesystem;

class TemplateSave : public DesignerFixture {
  protected:
    // The file the catalogue records for a display name.
    std::string FileOf(const std::string& displayName) {
        // A name missing from the catalogue gives an empty string, so a test can assert on that
        // before building a path from it.
        const auto entry = FindTemplateEntry(h.ctx, displayName);
        return entry ? entry->FileName : "";
    }
    void CreateNamed(const std::string& name) {
        dialogs.names.push_back(name);
        Page().CreateSigBtnClick();
    }
};

TEST_F(TemplateSave, NewHtmlTemplateGetsARandomNameAndReadsBackAsDesigned) {
    CreateNamed("Blue sky");
    // Mixed flags and one empty text among filled ones let the comparison after reloading notice
    // fields that were swapped or dropped.
    design.Styles.Field(kPartCookie) = {false, true, false, true, "Georgia", "12", "", "ABCDEF"};
    Page().HandleStyleMenuClick(12);
    Page().SetAlign(AlignButton::Right);
    Page().SaveSigBtnClick();
    EXPECT_EQ(h.ui.boxes.back().text, kNewTemplateSavedMessage);
    const std::string file = FileOf("Blue sky");
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(fs::path(file).extension() == ".htm");
    const std::string bytes = ReadFile(TemplateFile(file));
    EXPECT_NE(bytes.find("<!-- NAME: " + std::string("Blue sky") + " -->\r\n"), std::string::npos);
    // The expected stamp is built from the harness clock after the save, so it matches only while
    // that clock has not moved on.
    EXPECT_NE(bytes.find("<!-- TEMPLATE CREATED: " + h.clock.ShortDate(h.clock.Now()) + " " +
                         h.clock.LongTime(h.clock.Now()) + " -->"),
              std::string::npos);
    // Nine characters are compared: seven for the closing tag and two for CR LF, so nothing may
    // follow the final line break.
    EXPECT_EQ(bytes.substr(bytes.size() - 9), "</HTML>\r\n");

    // The design is copied and then reset, so the equality below can only come from what selecting
    // the template reads back from its file.
    const TemplateStyles saved = design.Styles;
    design = SigDesign{};
    Page().SigBoxChange("Blue sky");
    EXPECT_EQ(design.Styles, saved);
    EXPECT_EQ(design.Styles.Table.Align, "RIGHT");
    EXPECT_TRUE(Page().State().EditSig.Enabled);
}

TEST_F(TemplateSave, RefusesEmptyAndTakenNamesForANewTemplateAndStaysEditing) {
    CreateNamed("Fresh");
    Page().SigNameEdited("");
    Page().SaveSigBtnClick();
    EXPECT_EQ(h.ui.boxes.back().text, kEmptyNameMessage);
    EXPECT_EQ(h.ui.boxes.back().caption, "Error");
    EXPECT_EQ(h.ui.boxes.back().icon, MsgIcon::Information);
    Page().SigNameEdited("Mine");
    Page().SaveSigBtnClick();
    EXPECT_EQ(h.ui.boxes.back().text, kNameExistsOnSaveMessage);
    EXPECT_TRUE(Page().State().SaveSigBtn.Enabled);
    // The count stays at four because neither refused save, for the empty name or the taken one,
    // may leave a file behind.
    EXPECT_EQ(ListTemplateFiles(h.AppDirPath() / "templates").size(), 4u);
}

TEST_F(TemplateSave, EditingRewritesTheFileUnderItsOwnNameEvenWithATakenName) {
    Page().SigBoxChange("Mine");
    Page().EditSigClick(true);
    Page().SigNameEdited("Hand"); // renaming to a name in use is accepted for an edit
    Page().SetPartShown(kPartCookie, false);
    Page().SaveSigBtnClick();
    EXPECT_EQ(h.ui.boxes.back().text, kChangesSavedMessage);
    // The new display name goes inside the file, while the file itself is still mine.htm.
    const std::string bytes = ReadFile(TemplateFile("mine.htm"));
    EXPECT_NE(bytes.find("<!-- NAME: Hand -->"), std::string::npos);
    EXPECT_NE(bytes.find("<!-- TEMPLATE CREATED: " + h.clock.ShortDate(h.clock.Now())), std::string::npos);
    EXPECT_EQ(bytes.find("%COOKIE%"), std::string::npos);
    // Still four entries: saving an edit must not add a second one for the same template.
    EXPECT_EQ(ReadCatalogue(h.store).size(), 4u);
}

TEST_F(TemplateSave, EditingTheShippedTextTemplateWritesPlaceholderLinesOnly) {
    // Free text around the dashes does not survive: "Hello -- there" comes back as "--", because
    // the save writes lines from the design and not from the old file.
    WriteFile(TemplateFile("nb_text.txt"), "Hello -- there\r\n%WEATHER%\r\n");
    Page().SigBoxChange("Text Only");
    Page().EditSigClick(true);
    Page().SaveSigBtnClick();
    EXPECT_EQ(ReadFile(TemplateFile("nb_text.txt")), "--\r\n%WEATHER%\r\n");
    EXPECT_EQ(FileOf("Text Only"), "nb_text.txt");
}

TEST_F(TemplateSave, NothingShownGivesAnEmptyTextFileAndAFrameOfHtml) {
    CreateNamed("Empty html");
    // Parts are numbered from 1, so the loop has to include kPartCount itself.
    for (int part = 1; part <= kPartCount; ++part)
        Page().SetPartShown(part, false);
    Page().SaveSigBtnClick();
    EXPECT_EQ(ReadTextLines(TemplateFile(FileOf("Empty html"))).size(),
              24u); // header, table, cell, font frame and closing lines

    CreateNamed("Empty text");
    Page().SigHtmlClick(false);
    Page().SaveSigBtnClick();
    const std::string file = FileOf("Empty text");
    EXPECT_TRUE(fs::path(file).extension() == ".txt");
    // Text output has no surrounding frame, so with every part hidden not even a line break is
    // written.
    EXPECT_EQ(ReadFile(TemplateFile(file)), "");
}

TEST_F(TemplateSave, PictureFromElsewhereIsCopiedAndNamedByFileNameOnly) {
    const fs::path source = h.env.Root() / "photos" / "me.png";
    // The length 8 is passed explicitly for the header bytes. They include CR LF, 0x1A and a bare
    // LF, which a copy in text mode could alter on some platforms.
    const std::string picture = std::string("\x89PNG\r\n\x1A\n", 8) + std::string(5000, 'p'); // > two blocks
    WriteFile(source, picture);
    // An image of this name with other contents is put in place first, so the second save below
    // meets a name collision.
    WriteFile(h.AppDirPath() / "templates" / "images" / "taken.png", picture + "old");
    CreateNamed("With picture");
    dialogs.pictures = {source.string()};
    Page().PicButtonClick();
    Page().SaveSigBtnClick();
    EXPECT_EQ(ReadFile(h.AppDirPath() / "templates" / "images" / "me.png"), picture);
    EXPECT_NE(ReadFile(TemplateFile(FileOf("With picture"))).find("src=\"%IMAGEPATH%me.png\""),
              std::string::npos);

    CreateNamed("Same name");
    dialogs.pictures = {(h.env.Root() / "photos" / "taken.png").string()};
    WriteFile(dialogs.pictures.front(), picture + "new");
    Page().PicButtonClick();
    Page().SaveSigBtnClick();
    EXPECT_EQ(ReadFile(h.AppDirPath() / "templates" / "images" / "taken.png"), picture + "old");
    // The newcomer takes the "-2" suffix and the older image keeps its bytes, since other
    // templates may refer to it.
    EXPECT_EQ(ReadFile(h.AppDirPath() / "templates" / "images" / "taken-2.png"), picture + "new");
}

TEST_F(TemplateSave, AFailedWriteIsReportedAndChangesNothing) {
    Page().SigBoxChange("Mine");
    Page().EditSigClick(true);
    // The template is opened for editing before its file is swapped for a directory, so it is the
    // save that fails and not the load.
    fs::remove(TemplateFile("mine.htm"));
    fs::create_directory(TemplateFile("mine.htm")); // cannot be replaced by a file
    Page().SigNameEdited("Renamed");
    Page().SaveSigBtnClick();
    EXPECT_EQ(h.ui.boxes.back().caption, "Error");
    // The catalogue must keep the old name when the write fails, or it would list a name that no
    // file carries.
    EXPECT_TRUE(DisplayNameInUse(h.ctx, "Mine"));
    EXPECT_FALSE(DisplayNameInUse(h.ctx, "Renamed"));
    EXPECT_TRUE(Page().State().SaveSigBtn.Enabled);
}

TEST(RandomTemplateName, LettersMinuteSecondAndANumber) {
    std::mt19937 random(7);
    for (int i = 0; i < 200; ++i) {
        // Minute 4 and second 5 are written without padding, giving "45". Two letters, two to four
        // time digits and a number of one or two digits make five to eight characters.
        const std::string name = RandomTemplateName({2026, 1, 2, 3, 4, 5, 0}, random);
        ASSERT_GE(name.size(), 5u);
        ASSERT_LE(name.size(), 8u);
        EXPECT_TRUE(std::islower(static_cast<unsigned char>(name[0])) &&
                    std::islower(static_cast<unsigned char>(name[1])));
        EXPECT_EQ(name.substr(2, 2), "45");
        const int number = std::stoi(name.substr(4));
        EXPECT_TRUE(number >= 0 && number <= 99);
        // std::stoi would accept "07" or "7x", so converting back is what rejects them.
        EXPECT_EQ(std::to_string(number), name.substr(4)); // no leading zeros
    }
}

TEST(RandomTemplateName, IsDrawnAgainWhileAFileOfThatNameExists) {
    TempDir folder;
    FakeClock clock;
    std::mt19937 first(11);
    // Both generators start from seed 11, so the second call meets the occupied name on its first
    // draw and has to draw again.
    const std::string taken = NewTemplateFileName(folder.Path(), ".htm", clock, first);
    WriteFile(folder / taken, "someone's template");
    std::mt19937 again(11); // would draw the same name first
    const std::string name = NewTemplateFileName(folder.Path(), ".htm", clock, again);
    EXPECT_NE(name, taken);
    EXPECT_EQ(ReadFile(folder / taken), "someone's template");
}

TEST(CopyPictureFile, ResultCodes) {
    TempDir dir;
    WriteFile(dir / "a.png", std::string(4097, 'x'));
    // The blank before the source and those after the destination must be trimmed, or b.png would
    // not be found under its plain name.
    EXPECT_EQ(CopyPictureFile(" " + (dir / "a.png").string(), (dir / "b.png").string() + "  "),
              CopyResult::Copied);
    EXPECT_EQ(ReadFile(dir / "b.png"), std::string(4097, 'x'));
    // The paths differ only by a leading blank, so they must be compared after trimming.
    EXPECT_EQ(CopyPictureFile((dir / "a.png").string(), " " + (dir / "a.png").string()),
              CopyResult::SamePath);
    EXPECT_EQ(CopyPictureFile((dir / "none.png").string(), (dir / "c.png").string()),
              CopyResult::SourceUnreadable);
    // The folder "no" does not exist, and the copy reports that instead of creating it.
    EXPECT_EQ(CopyPictureFile((dir / "a.png").string(), (dir / "no" / "c.png").string()),
              CopyResult::DestinationUnwritable);
}

} // namespace
} // namespace nimbrel::test
