/*
 * Supplies the designer tests with scripted dialogs and a ready-made set of templates. The dialogs
 * hand out queued answers in order and record what they were asked. The fixture fills the context
 * with settings, a weather report and a cookie file, then writes and registers four templates. The
 * designer page is built at its first use, so a test can still adjust the context or the design
 * before that.
 */
#include "tests/designer/DesignerFixture.h"

#include "core/TemplateCatalogue.h"
#include "designer/TemplateFormat.h"

namespace nimbrel::test {

std::string FakeDialogs::InputBox(const std::string&, const std::string&, const std::string& preset) {
    // With nothing queued the preset comes back, as if the user had accepted the suggested name.
    if (names.empty())
        return preset;
    std::string name = names.front();
    names.pop_front();
    return name;
}

std::optional<Rgb> FakeDialogs::PickColor(ColorDialogId dialog, Rgb start) {
    // The start colour is recorded even when the answer is a cancel, so tests can check what was
    // offered.
    colorStarts.emplace_back(dialog, start);
    if (colors.empty())
        return std::nullopt;
    // A queued nullopt is a cancel too, which lets a test cancel between two colours.
    const std::optional<Rgb> color = colors.front();
    colors.pop_front();
    return color;
}

std::optional<std::string> FakeDialogs::PickPicture(const std::string& initialFolder) {
    pictureFolder = initialFolder;
    if (pictures.empty())
        return std::nullopt;
    std::string picture = pictures.front();
    pictures.pop_front();
    return picture;
}

DesignerFixture::DesignerFixture() {
    h.ctx.AppSettings.CookieFile = h.ctx.AppDir + "cookies.txt";
    h.ctx.AppSettings.SigFolder = h.ctx.AppDir + "sigs/";
    h.ctx.AppSettings.CityState = "Alabaster, Alabama";
    h.ctx.Report = {"N/A", "N/A", "SSW at 7mph", "N/A", "Overcast", "N/A", "46F", "N/A", "N/A", "N/A"};
    WriteFile(h.ctx.AppSettings.CookieFile, std::string(kCookieLine) + "\r\n");
    // Bold and right alignment mark this design, so a test can tell that its model was really read
    // back.
    SigDesign made;
    made.Styles.Field(kPartPersonal1).Bold = true;
    made.Styles.Table.Align = "RIGHT";
    std::string madeText;
    for (const std::string& line :
         HtmlTemplateLines(made, {"Mine", "https://example.net/", "1/1/2026 10:00:00"}))
        madeText += line + "\r\n";
    AddTemplate("nb_html.htm", "Default Signature", "<html>%WEATHER%</html>\r\n");
    AddTemplate("nb_text.txt", "Text Only", "%WEATHER%\r\n%COOKIE%\r\n");
    AddTemplate("mine.htm", "Mine", madeText);
    AddTemplate("hand.htm", "Hand", "<p>%PERSONAL_MSG1% %WEATHER%</p>\r\n");
}

void DesignerFixture::AddTemplate(const std::string& fileName, const std::string& displayName,
                                  const std::string& text) {
    WriteFile(TemplateFile(fileName), text);
    RegisterTemplate(h.ctx, displayName, fileName);
}

std::filesystem::path DesignerFixture::TemplateFile(const std::string& name) const {
    return h.AppDirPath() / "templates" / name;
}

TemplateDesigner& DesignerFixture::Page() {
    // The page keeps a callback that reads the dialog texts when called, so later changes to them
    // are seen.
    if (!page)
        page.emplace(h.ctx, design, dialogs, [this] { return texts; });
    return *page;
}

} // namespace nimbrel::test
