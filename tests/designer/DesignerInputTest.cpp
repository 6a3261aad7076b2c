/*
 * Checks what the template designer accepts from outside: display names, font values in a
 * template's model, and picture files. The checks are called directly with tables of good and bad
 * input, and then again through the designer page with queued dialog answers. Refused input must
 * give a message and leave files and catalogue as they were; accepted input must come back
 * unchanged from the saved file. One table of names serves the direct check, the refusal test and
 * the round-trip test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/TemplateCatalogue.h"
#include "designer/DesignerInput.h"
#include "designer/TemplateLoad.h"
#include "designer/TemplateModelText.h"
#include "designer/TemplateSave.h"
#include "platform/TextFile.h"
#include "signature/SignatureGenerator.h"
#include "tests/designer/DesignerFixture.h"

namespace nimbrel::test {
namespace {

namespace fs = std::filesystem;

// The signature is eight bytes long, and the explicit length makes the literal's size part of the
// test data.
const std::string kPng = std::string("\x89PNG\r\n\x1A\n", 8) + "png body";
const std::string kGif = "GIF89a gif body";
const std::string kJpeg = "\xFF\xD8\xFF\xE0 jpeg body";

struct NameCase {
    std::string name;
    NameCheck expected;
};

// Names made only of blanks count as empty. Angle brackets, control characters and broken UTF-8
// are refused, while quotes, an ampersand and a double dash pass. The name with a zero byte is
// given its length, since the literal alone would end at that byte.
const std::vector<NameCase> kNames{
    {"", NameCheck::Empty},
    {"   ", NameCheck::Empty},
    {"x --><script>alert(1)</script><!--", NameCheck::Invalid},
    {"Work --> Home", NameCheck::Invalid},
    {"a<b", NameCheck::Invalid},
    {"\x1B[31mred", NameCheck::Invalid},
    {"tab\there", NameCheck::Invalid},
    {"two\r\nlines", NameCheck::Invalid},
    {"del\x7F", NameCheck::Invalid},
    {"c1 \xC2\x85 next line", NameCheck::Invalid},
    {std::string("nul\0byte", 8), NameCheck::Invalid},
    {"\xC3\x28 broken", NameCheck::Invalid},
    {"latin-1 \xE9t\xE9", NameCheck::Invalid},
    {std::string(101, 'x'), NameCheck::Invalid},
    {[] {
         // 101 two-byte characters are one over the limit, just like 101 plain letters.
         std::string s;
         for (int i = 0; i < 101; ++i)
             s += "\xC3\xA9";
         return s;
     }(),
     NameCheck::Invalid},
    {std::string(100, 'x'), NameCheck::Valid},
    {[] {
         // 100 characters take 200 bytes here and still pass, so the limit counts characters and
         // not bytes.
         std::string s;
         for (int i = 0; i < 100; ++i)
             s += "\xC3\xA9";
         return s;
     }(),
     NameCheck::Valid},
    {"Work & Home", NameCheck::Valid},
    {"\"Quoted\" -- dash", NameCheck::Valid},
    {" leading blank", NameCheck::Valid},
    {"\xC3\xA9t\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8C\xA7", NameCheck::Valid},
};

TEST(DisplayNameCheck, RefusesMarkupControlsBrokenUtf8AndLongNames) {
    // Failures print the name through ShortQuote, because the raw text may hold control bytes or
    // be very long.
    for (const NameCase& c : kNames)
        EXPECT_EQ(CheckDisplayName(c.name), c.expected) << ShortQuote(c.name);
}

class DesignerNames : public DesignerFixture {
  protected:
    std::size_t TemplateCount() { return ListTemplateFiles(h.AppDirPath() / "templates").size(); }
};

TEST_F(DesignerNames, CreateAndSaveRefuseEveryBadNameAndWriteNothing) {
    for (const NameCase& c : kNames) {
        if (c.expected == NameCheck::Valid)
            continue;
        // Emptying the list for each name lets the count below prove that exactly one message came
        // up.
        h.ui.boxes.clear();
        dialogs.names = {c.name};
        Page().CreateSigBtnClick();
        ASSERT_EQ(h.ui.boxes.size(), 1u) << ShortQuote(c.name);
        // When a template is created, an empty name gets the same message as an invalid one; only
        // saving tells the two apart.
        EXPECT_EQ(h.ui.boxes[0].text, kInvalidNameMessage) << ShortQuote(c.name);
        EXPECT_FALSE(Page().State().DesignerEnabled);
    }
    // A bad name never opens the designer, so a good one is needed first. It is then replaced in
    // the name box before each attempt to save.
    dialogs.names = {"Good name"};
    Page().CreateSigBtnClick();
    for (const NameCase& c : kNames) {
        if (c.expected == NameCheck::Valid)
            continue;
        h.ui.boxes.clear();
        Page().SigNameEdited(c.name);
        Page().SaveSigBtnClick();
        ASSERT_EQ(h.ui.boxes.size(), 1u) << ShortQuote(c.name);
        EXPECT_EQ(h.ui.boxes[0].text,
                  c.expected == NameCheck::Empty ? kEmptyNameMessage : kInvalidNameMessage)
            << ShortQuote(c.name);
        // Save stays available after a refusal, so the user can correct the name and try again.
        EXPECT_TRUE(Page().State().SaveSigBtn.Enabled);
    }
    // Just the fixture's four templates remain; "Good name" was typed but never saved.
    EXPECT_EQ(TemplateCount(), 4u);
    EXPECT_EQ(ReadCatalogue(h.store).size(), 4u);
}

TEST_F(DesignerNames, EveryAcceptedNameRoundTripsThroughFileAndCatalogue) {
    for (const NameCase& c : kNames) {
        if (c.expected != NameCheck::Valid)
            continue;
        dialogs.names = {c.name};
        Page().CreateSigBtnClick();
        Page().SaveSigBtnClick();
        const std::optional<CatalogueEntry> entry = FindTemplateEntry(h.ctx, c.name);
        ASSERT_TRUE(entry) << c.name;
        const std::vector<std::string> lines = ReadTextLines(TemplateFile(entry->FileName));
        // The name comment is the fourth line of a saved template, and the name stands in it
        // without any escaping. This is why markup characters have to be refused.
        EXPECT_EQ(lines.at(3), "<!-- NAME: " + c.name + " -->");
        // Choosing the name in the list loads the template again, which tests the way back through
        // the catalogue.
        Page().SigBoxChange(c.name);
        EXPECT_EQ(Page().State().SigNameText, c.name);
        EXPECT_TRUE(Page().State().EditSig.Enabled);
    }
}

TEST_F(DesignerNames, ATemplateAlreadySavedUnderABadNameStillLoads) {
    // The name check applies when a name is entered, not when a template is loaded. The text comes
    // from the designer-made template, so its bold personal line shows that the model was read.
    AddTemplate("old.htm", "Work --> Home", ReadFile(TemplateFile("mine.htm")));
    Page().SigBoxChange("Work --> Home");
    EXPECT_EQ(Page().State().SigNameText, "Work --> Home");
    EXPECT_TRUE(design.Styles.Field(kPartPersonal1).Bold);
    EXPECT_FALSE(Page().State().ViewerLines.empty());
}

// One field line of the model with the given family and size.
std::string ModelWith(const std::string& family, const std::string& size) {
    SigDesign design;
    std::string text = FormatTemplateModel(design, true);
    const std::string plain = "Field 2: Bold=0;Italic=0;Underline=0;Styled=0;FontFamily=;FontSize=;";
    // This is the line of an untouched field. If the format changes and the line is not found,
    // replace throws out_of_range, so the helper cannot quietly return an unmodified model.
    const std::size_t at = text.find(plain);
    text.replace(at, plain.size(),
                 "Field 2: Bold=0;Italic=0;Underline=0;Styled=1;FontFamily=" + family + ";FontSize=" + size +
                     ";");
    return text;
}

TEST(TemplateModelValues, RefusesWhatThePageCannotProduce) {
    // Semicolons, quotes, percent signs and angle brackets would run into the surrounding format
    // or markup. Sizes must be plain digits up to 999: 1000 is one too many, and 2147483648 and
    // the million digits also try the number conversion for overflow.
    const std::vector<std::pair<std::string, std::string>> refused{
        {"%COOKIE%%WEATHER%", "10"},
        {"Arial;color:red", "10"},
        {"Ari\"al", "10"},
        {"Arial<", "10"},
        {"Caf\xC3\xA9", "10"},
        {std::string(101, 'A'), "10"},
        {"Arial", "2147483648"},
        {"Arial", std::string(1000000, '9')},
        {"Arial", "1000"},
        {"Arial", "-1"},
        {"Arial", "1 2"},
        {"Arial", "1e2"},
    };
    for (const auto& [family, size] : refused) {
        try {
            ParseTemplateModel(ModelWith(family, size));
            // Reached only when the parser did not throw.
            ADD_FAILURE() << "accepted " << ShortQuote(family) << " / " << ShortQuote(size);
        } catch (const ModelFormatError& error) {
            // The limit also holds for the size with a million digits, so the message cannot
            // repeat the value in full.
            EXPECT_LT(std::string(error.what()).size(), 200u) << "the message quotes only a piece";
        }
    }
}

TEST(TemplateModelValues, RefusesNulAndBrokenUtf8AnywhereWithoutRepeatingThem) {
    const std::string good = ModelWith("Arial", "10");
    // The three texts put a zero byte after a complete model, a broken byte in a picture name, and
    // an escape character in front of the model, so the check has to cover the text as a whole.
    for (const std::string& bad :
         {good + std::string("\0", 1), good + "Picture: \xFF.png\n", "Shown: 1111111\x1B[2J\n" + good}) {
        try {
            ParseTemplateModel(bad);
            ADD_FAILURE() << "accepted " << ShortQuote(bad);
        } catch (const ModelFormatError& error) {
            const std::string message = error.what();
            // The message may end up in a dialog or a terminal, so it must not carry the bad bytes
            // along.
            EXPECT_EQ(message.find('\0'), std::string::npos);
            EXPECT_EQ(message.find('\x1B'), std::string::npos);
            EXPECT_TRUE(IsValidUtf8(message)) << message;
        }
    }
    // A single line of ten megabytes must still give a short message.
    const std::string hugeLine = "Field 1: " + std::string(10 * 1024 * 1024, 'x');
    try {
        ParseTemplateModel(hugeLine);
        ADD_FAILURE();
    } catch (const ModelFormatError& error) {
        EXPECT_LT(std::string(error.what()).size(), 200u);
    }
}

TEST(TemplateModelValues, EveryAcceptedValueRoundTrips) {
    // These are the edges of what is accepted: an empty family and size, sizes 1 and 999, and a
    // family of exactly 100 letters.
    for (const auto& [family, size] :
         std::vector<std::pair<std::string, std::string>>{{"", ""},
                                                          {"Comic Sans MS", "8"},
                                                          {"Times New Roman", "999"},
                                                          {"Noto-Sans_2", "1"},
                                                          {"Tahoma, Arial, sans-serif", "7"},
                                                          {std::string(100, 'A'), "18"}}) {
        const std::string text = ModelWith(family, size);
        const ParsedTemplateModel model = ParseTemplateModel(text);
        EXPECT_EQ(model.Design.Styles.Field(2).FontFamily, family);
        // Comparing the whole text also covers the other fields and flags, not just the two values
        // put in.
        EXPECT_EQ(FormatTemplateModel(model.Design, true), text);
    }
}

TEST(ShortQuote, CutsAtACharacterAndHidesControlsAndBrokenBytes) {
    EXPECT_EQ(ShortQuote("short"), "short");
    // The limit covers the quoted part; the three dots come on top of it.
    EXPECT_EQ(ShortQuote(std::string(100, 'a'), 10), "aaaaaaaaaa...");
    // The text has three characters but five bytes. A limit of 3 keeps the two bytes of the first
    // letter and the "t", so the limit counts bytes.
    EXPECT_EQ(ShortQuote("\xC3\xA9t\xC3\xA9", 3), "\xC3\xA9t...");
    // The literal is split because "b" is a hex digit and would otherwise become part of the \xFF
    // escape. The escape character and the broken byte each turn into a question mark.
    EXPECT_EQ(ShortQuote("a\x1B[0m\xFF"
                         "b"),
              "a?[0m?b");
}

TEST(PictureKinds, KnownByTheirFirstBytesOnly) {
    // Both GIF versions are known, but "GIF88a" is not, and a PNG signature cut to six bytes is
    // not enough.
    const std::vector<std::pair<std::string, PictureKind>> cases{
        {kPng, PictureKind::Png},
        {kGif, PictureKind::Gif},
        {"GIF87a...", PictureKind::Gif},
        {kJpeg, PictureKind::Jpeg},
        {"root:x:0:0:root:/root:/bin/bash\n", PictureKind::NotAPicture},
        {"GIF88a", PictureKind::NotAPicture},
        {std::string("\x89PNG\r\n", 6), PictureKind::NotAPicture},
        {"BM bitmap", PictureKind::NotAPicture},
        {"<svg/>", PictureKind::NotAPicture},
        {"", PictureKind::NotAPicture},
    };
    for (const auto& [bytes, kind] : cases)
        EXPECT_EQ(PictureKindOfBytes(bytes), kind) << ShortQuote(bytes);
}

TEST(PictureKinds, PlainNamesNeedNoEscaping) {
    // A run of other characters becomes one underscore and is dropped at either end: in the second
    // row the blank and quote give the first underscore, the text between x and y the second, and
    // the closing bracket vanishes. The ending follows the picture kind, so ".JPEG" becomes
    // ".jpg". A name with nothing left becomes "picture", and a long one is cut to 60 characters
    // before the ending.
    const std::vector<std::tuple<std::string, PictureKind, std::string>> cases{
        {"me.png", PictureKind::Png, "me.png"},
        {"q \"x\" & <y>.png", PictureKind::Png, "q_x_y.png"},
        {"Holiday Photo.JPEG", PictureKind::Jpeg, "Holiday_Photo.jpg"},
        {"passwd", PictureKind::Gif, "passwd.gif"},
        {"%20%3C.gif", PictureKind::Gif, "20_3C.gif"},
        {"\xC3\xA9t\xC3\xA9.png", PictureKind::Png, "t.png"},
        {"...", PictureKind::Png, "picture.png"},
        {".hidden.png", PictureKind::Png, "hidden.png"},
        {std::string(300, 'p') + ".png", PictureKind::Png, std::string(60, 'p') + ".png"},
    };
    for (const auto& [source, kind, expected] : cases) {
        const std::string name = PlainPictureName(source, kind);
        EXPECT_EQ(name, expected) << source;
        EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_."),
                  std::string::npos)
            << name;
    }
}

class DesignerPictures : public DesignerFixture {
  protected:
    fs::path Images() const { return h.AppDirPath() / "templates" / "images"; }
    fs::path Photo(const std::string& name, const std::string& bytes) {
        // The photos lie outside the templates folder, so saving has to copy them.
        const fs::path path = h.env.Root() / "photos" / name;
        WriteFile(path, bytes);
        return path;
    }
    // A new template with this picture; answers the picture's name in it.
    std::string SaveWithPicture(const std::string& displayName, const fs::path& picture) {
        dialogs.names = {displayName};
        Page().CreateSigBtnClick();
        dialogs.pictures = {picture.string()};
        Page().PicButtonClick();
        Page().SaveSigBtnClick();
        const std::optional<CatalogueEntry> entry = FindTemplateEntry(h.ctx, displayName);
        // A readable text makes the comparison in the calling test fail clearly, where using the
        // empty entry would be undefined.
        if (!entry)
            return "(not saved)";
        // The name is read from the saved file and not from the page, so it shows what was really
        // written.
        return ReadTemplate(entry->FileName, ReadTextLines(TemplateFile(entry->FileName))).PictureName;
    }
};

TEST_F(DesignerPictures, OnlyPngGifAndJpegAreTaken) {
    dialogs.names = {"Pictures"};
    Page().CreateSigBtnClick();
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
             {"passwd", "root:x:0:0\n"}, {"fake.png", "not a png"}, {"empty.gif", ""}}) {
        h.ui.boxes.clear();
        dialogs.pictures = {Photo(name, bytes).string()};
        Page().PicButtonClick();
        ASSERT_EQ(h.ui.boxes.size(), 1u) << name;
        // The message only has to begin with this text, since more may follow it.
        EXPECT_EQ(h.ui.boxes[0].text.rfind(kNotAPictureMessage, 0), 0u) << name;
        EXPECT_EQ(design.PicturePath, "") << name;
    }
    dialogs.pictures = {"/etc/passwd"};
    Page().PicButtonClick();
    EXPECT_EQ(design.PicturePath, "");
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
             {"a.png", kPng}, {"b.gif", kGif}, {"c.jpeg", kJpeg}}) {
        dialogs.pictures = {Photo(name, bytes).string()};
        Page().PicButtonClick();
        // Choosing a picture keeps the path of the original; the copy is made on saving.
        EXPECT_EQ(design.PicturePath, (h.env.Root() / "photos" / name).string());
    }
}

TEST_F(DesignerPictures, CopiesGetPlainNamesAndADifferentPictureNeverReusesAFile) {
    // A file of the same name but with other content is already there, which forces the choice of
    // a new name further down.
    WriteFile(Images() / "taken.png", kPng + "old");
    EXPECT_EQ(SaveWithPicture("Quoted", Photo("q \"x\" & <y>.png", kPng)), "q_x_y.png");
    EXPECT_EQ(ReadFile(Images() / "q_x_y.png"), kPng);

    // The name taken.png is in use with different bytes, so the copy gets the suffix -2 and the
    // older file stays as it was.
    EXPECT_EQ(SaveWithPicture("Other taken", Photo("taken.png", kPng + "new")), "taken-2.png");
    EXPECT_EQ(ReadFile(Images() / "taken.png"), kPng + "old");
    EXPECT_EQ(ReadFile(Images() / "taken-2.png"), kPng + "new");

    // The same picture chosen again is found under either name.
    EXPECT_EQ(SaveWithPicture("Again", Photo("taken.png", kPng + "new")), "taken-2.png");
    EXPECT_EQ(SaveWithPicture("Old one", Photo("taken.png", kPng + "old")), "taken.png");
    EXPECT_FALSE(fs::exists(Images() / "taken-3.png"));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& file : fs::directory_iterator(Images()))
        ++files;
    // The three are taken.png, q_x_y.png and taken-2.png; the two repeated saves reuse files.
    EXPECT_EQ(files, 3u) << "no temporary copy is left";
}

TEST_F(DesignerPictures, AnExistingTemplateKeepsItsPictureName) {
    // The blank matters: as a new picture this file would be renamed to Old_Pic.gif, and the
    // template would no longer match its old picture name.
    WriteFile(Images() / "Old Pic.gif", kGif);
    SigDesign old;
    old.PicturePath = (Images() / "Old Pic.gif").string();
    std::string text;
    for (const std::string& line :
         HtmlTemplateLines(old, {"Old", "https://example.net/", "1/1/2026 10:00:00"}))
        text += line + "\r\n";
    AddTemplate("old.htm", "Old", text);
    Page().SigBoxChange("Old");
    // The template is opened for editing and saved with its picture untouched.
    Page().EditSigClick(true);
    Page().SaveSigBtnClick();
    EXPECT_EQ(ReadTemplate("old.htm", ReadTextLines(TemplateFile("old.htm"))).PictureName, "Old Pic.gif");
    EXPECT_EQ(ReadFile(Images() / "Old Pic.gif"), kGif);
}

TEST_F(DesignerPictures, APictureThatIsNoLongerAnImageStopsTheSave) {
    const fs::path photo = Photo("me.png", kPng);
    dialogs.names = {"Changed"};
    Page().CreateSigBtnClick();
    dialogs.pictures = {photo.string()};
    Page().PicButtonClick();
    // The content changes after the choice was accepted, so the save has to look at the bytes
    // again.
    WriteFile(photo, "now text");
    Page().SaveSigBtnClick();
    EXPECT_EQ(h.ui.boxes.back().caption, "Error");
    EXPECT_FALSE(FindTemplateEntry(h.ctx, "Changed"));
    // The design is still open, so the user can choose another picture and save again.
    EXPECT_TRUE(Page().State().SaveSigBtn.Enabled);
}

TEST_F(DesignerNames, AFolderThatCannotBeSearchedIsAnErrorNotALoop) {
    const fs::path templates = h.AppDirPath() / "templates";
    // The real folder has to move away first, because the link takes over its name.
    fs::rename(templates, h.env.Root() / "kept");
    fs::create_directory_symlink("templates", templates); // a loop: every look fails with ELOOP
    dialogs.names = {"Loop"};
    Page().CreateSigBtnClick();
    // Saving looks for a free file name. A failed look must count as an error; if it counted as a
    // name in use, the search would go on without end.
    Page().SaveSigBtnClick();
    EXPECT_EQ(h.ui.boxes.back().caption, "Error");
    EXPECT_NE(h.ui.boxes.back().text.find("Cannot look into the templates folder"), std::string::npos);
    EXPECT_FALSE(FindTemplateEntry(h.ctx, "Loop"));
    EXPECT_TRUE(Page().State().SaveSigBtn.Enabled);
}

} // namespace
} // namespace nimbrel::test
