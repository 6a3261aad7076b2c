/*
 * Drives the signature creator page of the settings dialog as a user would and checks what follows
 * on screen, in the design model, on disk and in the catalogue. A rig fills a templates folder,
 * seeds the catalogue from it and then opens the dialog, so a test can go straight to its first
 * step. Its helpers find controls by object name and turn picks, menu choices and typing into the
 * signals and key events the page listens to. Answers to pickers and message boxes are queued
 * before the click that asks for them, because the question comes up during that click. Results
 * are read back from `host.design`, the recorded boxes, the template files and `ReadCatalogue`.
 */
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <filesystem>

#include "app/SettingsPageDesigner.h"
#include "core/ActiveTemplate.h"
#include "core/TemplateCatalogue.h"
#include "tests/app/SettingsRig.h"

namespace nimbrel::test {
namespace fs = std::filesystem;

namespace {

// Shown by the list while no template is open, so a test that finds it again after a save or a
// cancel knows the page was reset.
const std::string kPrompt = "Select Signature to View/Edit";

// A settings rig whose AppDir holds the shipped templates and pictures, a
// cookie file of one line, and the catalogue seeded from them.
class DesignerRig : public SettingsRig {
  public:
    // The order matters: the files must be in place before the catalogue is seeded from them, and
    // the catalogue must be filled before the dialog opens and lists it.
    DesignerRig() {
        const fs::path shipped = fs::path(NIMBREL_TEST_DATA_DIR) / ".." / ".." / "data" / "templates";
        fs::copy(shipped, Templates(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // With a single line in the file, the cookie part can only give this one text, which lets
        // tests search for it in the viewer and the text box.
        WriteFile(h.AppDirPath() / "cookies.txt", "Fortune favours the bold\r\n");
        SeedCatalogue(h.ctx);
        dialog = Open();
    }

    fs::path Templates() const { return h.AppDirPath() / "templates"; }
    // Names of the files directly in the folder; subfolders such as "images" are passed over, so a
    // copied picture does not change the count.
    std::vector<std::string> TemplateFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Templates()))
            if (entry.is_regular_file())
                names.push_back(entry.path().filename().string());
        // A directory iterator gives no fixed order; sorting makes two listings comparable with
        // ==.
        std::sort(names.begin(), names.end());
        return names;
    }
    // The catalogue is read from the store on each call, so a save, rename or delete made since
    // the last call is seen. Names must match exactly, letter case included.
    std::string FileOf(const std::string& displayName) {
        for (const CatalogueEntry& entry : ReadCatalogue(h.store))
            if (entry.DisplayName == displayName)
                return entry.FileName;
        // Tests take the empty string as proof that no entry bears the name.
        return {};
    }

    // Looks in the dialog now held by `dialog`, so this and the helpers built on it must not be
    // used after `dialog.reset()`.
    template <typename T = QWidget> T* C(const char* name) { return Control<T>(*dialog, name); }

    // Chooses an entry of the list as a user does. A missing name fails the check, but the check
    // returns from this helper only and the calling test runs on.
    void Pick(const std::string& displayName) {
        QComboBox* box = C<QComboBox>("SigBox");
        const int index = box->findText(Q(displayName));
        QVERIFY2(index >= 0, displayName.c_str());
        box->setCurrentIndex(index);
        // QComboBox emits `activated` only for a choice made by the user, not for
        // `setCurrentIndex`, so it is emitted by hand; otherwise the page would not hear of the
        // pick.
        emit box->activated(index);
    }
    // Serves check boxes and radio buttons as well, where a click also changes the tick. Qt
    // ignores `click()` on a disabled button, so the control has to be enabled for the step to
    // count.
    void Click(const char* name) { C<QAbstractButton>(name)->click(); }
    // Right-click on a part box, then the menu item `item`.
    void FieldMenu(const char* part, const char* item) {
        // The signal is emitted directly, without a mouse event; it therefore reaches the page
        // even if the part box is disabled. The point is in the part box's own coordinates.
        emit C(part)->customContextMenuRequested(QPoint(4, 4));
        ChooseIn("SigPopupMenu", item);
    }
    void StyleMenu(const char* item) {
        // The menu is opened by its button, so the button must be enabled, which it is only while
        // an HTML template is being worked on.
        Click("StyleBtn");
        ChooseIn("StyleMenu", item);
    }
    // Expects the menu to be open already; that it is visible here also shows that opening it does
    // not block the caller.
    void ChooseIn(const char* menuName, const char* item) {
        QMenu* menu = C<QMenu>(menuName);
        QVERIFY(menu->isVisible());
        QAction* action = menu->findChild<QAction*>(item);
        QVERIFY2(action, item);
        action->trigger();
        // `trigger()` runs the action but leaves the menu on screen, so it is hidden here to let
        // the next step open it afresh.
        menu->hide();
    }
    // Reads the tick as it was set when the menu last opened, so open the menu for the right part
    // first. The item must exist, as the pointer is used unchecked.
    bool Checked(const char* menuName, const char* item) {
        return C<QMenu>(menuName)->findChild<QAction*>(item)->isChecked();
    }
    // Works through key presses so that the field reports the change as typing. An empty name just
    // leaves the field cleared.
    void TypeName(const std::string& name) {
        QLineEdit* edit = C<QLineEdit>("SigName");
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, Q(name));
    }
    // "Create New" answered with `name`.
    void CreateNew(const std::string& name) {
        // The answer has to be queued first, since the click asks for the name before it returns.
        pickers.inputAnswers.push_back(name);
        Click("CreateSigBtn");
    }
    // Gives an empty text while no box has been shown, so a comparison fails cleanly instead of
    // reading past an empty list.
    std::string LastBoxText() const { return h.ui.boxes.empty() ? "" : h.ui.boxes.back().text; }

    // Owned here so that a test can end the dialog early with `reset()` before `Show` opens
    // another one.
    std::unique_ptr<SettingsDialog> dialog;
};

// The format of the first piece of text in the viewer that holds `text`.
QTextCharFormat FormatOf(const QTextBrowser& viewer, const QString& text) {
    // A fragment is a run of text in one format, so `text` must lie wholly within one run: words
    // that change format halfway are not found.
    for (QTextBlock block = viewer.document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains(text))
                return it.fragment().charFormat();
    // A default format carries no point size (it reads as 0), so the size checks in the tests fail
    // when the text is missing.
    return {};
}

// Qt counts a control as disabled when a parent is disabled, so this tells whether the user could
// really use it.
bool Enabled(DesignerRig& rig, const char* name) {
    return rig.C(name)->isEnabled();
}

} // namespace

// Every test builds its own rig, and so its own dialog, and reads outcomes through that rig alone.
class SettingsDesignerTest : public QObject {
    Q_OBJECT

  private slots:
    void pageStandsBetweenSignatureAndMiscellaneousAndStartsIdle() {
        DesignerRig rig;
        QTabWidget* pages = rig.dialog->Pages();
        // The tab's position is fixed here as index 2, which later tests use to turn to this page;
        // the leading blank is part of the caption.
        QCOMPARE(pages->tabText(2), QString(" Signature Creator"));
        QComboBox* box = rig.C<QComboBox>("SigBox");
        QCOMPARE(box->currentText(), Q(kPrompt));
        QStringList listed;
        for (int i = 0; i < box->count(); ++i)
            listed << box->itemText(i);
        // Sorted, and the rich-text template is never listed.
        QCOMPARE(listed,
                 QStringList({"Centered Signature", "Default Signature", "Eyes animated", "Text Only"}));
        // All parts start ticked though they cannot be changed yet; a template has to be created
        // or opened for editing first.
        for (const char* part : {"SigPerson1", "SigPerson2", "SigPerson3", "SigCreated", "SigWeather",
                                 "SigCookie", "Seperator"}) {
            QVERIFY(rig.C<QCheckBox>(part)->isChecked());
            QVERIFY(!Enabled(rig, part));
        }
        QVERIFY(rig.C<QRadioButton>("LeftRadioButton")->isChecked());
        for (const char* off : {"SigName", "EditSig", "SaveSigBtn", "SigHtml", "PicButton", "StyleBtn"})
            QVERIFY2(!Enabled(rig, off), off);
        for (const char* on : {"CreateSigBtn", "HIGButton4", "DeleteSigBtn"})
            QVERIFY2(Enabled(rig, on), on);
        // On first opening the HTML box is unticked although the viewer is the pane shown; after
        // "Cancel" it is ticked instead, as the cancel test expects.
        QVERIFY(!rig.C<QCheckBox>("SigHtml")->isChecked());
        // `isHidden` reads the control's own state. `isVisible` would also depend on the dialog
        // being on screen and on this page being in front.
        QVERIFY(!rig.C("acHTMLViewer1")->isHidden());
        QVERIFY(rig.C("SigMemo")->isHidden());
        QCOMPARE(rig.C<QCheckBox>("EditSig")->text(), QString("&Edit signature"));
        QCOMPARE(rig.C("EditSig")->toolTip(), QString("Click to edit the selected signature.."));
        QCOMPARE(rig.C("SigHtml")->toolTip(),
                 QString("Must be enabled to have pictures and colorful signatures!"));
        // Every control can be reached from the keyboard.
        for (QWidget* control : rig.C("SigBox")->parentWidget()->findChildren<QWidget*>())
            if (qobject_cast<QAbstractButton*>(control) || qobject_cast<QLineEdit*>(control))
                QVERIFY2(control->focusPolicy() & Qt::TabFocus, qPrintable(control->objectName()));
    }

    // Contrasts a shipped HTML template, which can only be viewed, with the shipped text one,
    // which can also be opened for editing. Merely picking either must not enable the part boxes
    // or raise an error.
    void shippedTemplatesAreViewableAndOnlyTextOnesEditable() {
        DesignerRig rig;
        rig.Pick("Default Signature");
        QVERIFY(rig.h.ui.errors.empty());
        QCOMPARE(rig.C<QLineEdit>("SigName")->text(), QString("Default Signature"));
        QVERIFY(!Enabled(rig, "SigName"));
        QVERIFY(!Enabled(rig, "EditSig"));
        QVERIFY(rig.C<QCheckBox>("SigHtml")->isChecked());
        QVERIFY(!Enabled(rig, "SigWeather"));
        auto* viewer = rig.C<QTextBrowser>("acHTMLViewer1");
        QVERIFY(!viewer->isHidden());
        QVERIFY(viewer->toPlainText().contains("Fortune favours the bold"));
        // The viewer must name the picture by its full path in the rig's folder, which shows that
        // the template's picture was resolved and not left as a bare name.
        QVERIFY(viewer->toHtml().contains(Q((rig.Templates() / "images" / "nb_weather.png").string())));
        QCOMPARE(rig.host.design.TemplatePath, (rig.Templates() / "nb_html.htm").string());

        rig.Pick("Text Only");
        QVERIFY(Enabled(rig, "EditSig"));
        QVERIFY(!rig.C<QCheckBox>("EditSig")->isChecked());
        QVERIFY(!rig.C<QCheckBox>("SigHtml")->isChecked());
        // The two panes take turns: HTML templates show the viewer and text templates the plain
        // text box, so each pick has to hide the other one.
        QVERIFY(viewer->isHidden());
        auto* memo = rig.C<QPlainTextEdit>("SigMemo");
        QVERIFY(!memo->isHidden());
        QVERIFY(memo->toPlainText().contains("Fortune favours the bold"));
        // Unlike the ticks of the idle page, this one comes from the template's content, which has
        // no separator.
        QVERIFY(!rig.C<QCheckBox>("Seperator")->isChecked());
        QVERIFY(rig.host.design.TextMode);
    }

    // Follows one HTML template through its whole life: create, style, save, load, edit and
    // rename. Each stage is compared with the one before, so the steps cannot be reordered freely.
    void newHtmlTemplateSavesReloadsAndEdits() {
        DesignerRig rig;
        // Both the folder and the file name hold a blank. Saving has to turn "storm cloud.png"
        // into "storm_cloud.png" under templates/images, and the reloaded design must point to
        // that copy.
        const fs::path picture = rig.h.env.Root() / "my pictures" / "storm cloud.png";
        fs::create_directories(picture.parent_path());
        fs::copy_file(rig.Templates() / "images" / "nb_storm.png", picture);
        // Taken before anything is created, so that the save can be seen to add exactly one file
        // and the later rename none.
        const auto before = rig.TemplateFiles();

        rig.CreateNew("Storm Watch");
        QCOMPARE(rig.pickers.inputCalls.at(0).title, std::string("Creating New Signature"));
        // In the recorded call the prompt sits in `rootOrFilter` and the preset text in `start`.
        QCOMPARE(rig.pickers.inputCalls.at(0).rootOrFilter,
                 std::string("Enter the Name for your new Signature"));
        QCOMPARE(rig.pickers.inputCalls.at(0).start, std::string("Example: My New Signature"));
        QCOMPARE(rig.C<QLineEdit>("SigName")->text(), QString("Storm Watch"));
        for (const char* on : {"SigName", "SaveSigBtn", "SigHtml", "SigWeather", "PicButton", "StyleBtn"})
            QVERIFY2(Enabled(rig, on), on);
        // A new template is open for work from the start, so there is nothing for the edit box to
        // switch on.
        QVERIFY(!Enabled(rig, "EditSig"));
        QVERIFY(rig.C<QCheckBox>("SigHtml")->isChecked());

        // Leaves the cookie out, so that the comparison of `Shown` after reloading has a part that
        // differs from the default ticks.
        rig.Click("SigCookie");
        rig.FieldMenu("SigWeather", "Bold1");
        rig.FieldMenu("SigWeather", "Georgia1");
        rig.FieldMenu("SigWeather", "XLarge1");
        // Becomes the text "1F4E79" in the saved model: two hex digits each for red, green and
        // blue, without a leading mark.
        rig.pickers.colorAnswers.push_back(QColor(0x1F, 0x4E, 0x79));
        rig.FieldMenu("SigWeather", "Color1");
        // The menu shows the weather field's own state; another field its own.
        emit rig.C("SigWeather")->customContextMenuRequested(QPoint(4, 4));
        QVERIFY(rig.Checked("SigPopupMenu", "Bold1"));
        QVERIFY(rig.Checked("SigPopupMenu", "Georgia1"));
        QVERIFY(rig.Checked("SigPopupMenu", "XLarge1"));
        rig.ChooseIn("SigPopupMenu", "Exit1");
        // One popup menu serves all part boxes, so its ticks must be set again on each opening;
        // weather's bold and Georgia must not linger here.
        emit rig.C("SigPerson1")->customContextMenuRequested(QPoint(4, 4));
        QVERIFY(!rig.Checked("SigPopupMenu", "Bold1"));
        QVERIFY(!rig.Checked("SigPopupMenu", "Georgia1"));
        rig.ChooseIn("SigPopupMenu", "Exit1");

        rig.pickers.colorAnswers.push_back(QColor(0xFF, 0xFF, 0xCC));
        rig.StyleMenu("BackgroundColor1");
        // The picker is given the present background as its preset, here still white because no
        // colour was chosen before.
        QCOMPARE(rig.pickers.colorPresets.back(), QColor(0xFF, 0xFF, 0xFF));
        rig.StyleMenu("N31");
        rig.Click("StyleBtn");
        // Reopens the menu to see the tick; that the border is 3 wide in the model is checked
        // after saving.
        QVERIFY(rig.Checked("StyleMenu", "N31"));
        rig.ChooseIn("StyleMenu", "Cancel1");
        rig.Click("CenterRadioButton");
        rig.pickers.pictureAnswers.push_back(picture.string());
        rig.Click("PicButton");
        // The picture picker has to start in the templates' own images folder, with the closing
        // slash.
        QCOMPARE(rig.pickers.pictureFolders.at(0), (rig.Templates() / "images").string() + "/");

        auto* viewer = rig.C<QTextBrowser>("acHTMLViewer1");
        // "Currently in" opens the weather text, so its format shows whether the choices from the
        // weather menu have reached the preview, before anything is saved.
        const QTextCharFormat shown = FormatOf(*viewer, "Currently in");
        QCOMPARE(shown.fontWeight(), int(QFont::Bold));
        QVERIFY(shown.fontFamilies().toStringList().contains("Georgia"));
        // The extra large choice stands for 14 points, the same 14 that the model keeps as text in
        // `FontSize`.
        QCOMPARE(shown.fontPointSize(), 14.0);
        QCOMPARE(shown.foreground().color(), QColor(0x1F, 0x4E, 0x79));
        // Until it is saved the preview uses the picture from where the user picked it; the copy
        // in the images folder comes with the save.
        QVERIFY(viewer->toHtml().contains(Q(picture.string())));
        QVERIFY(!viewer->toPlainText().contains("Fortune favours the bold"));

        rig.Click("SaveSigBtn");
        QCOMPARE(rig.h.ui.boxes.back().caption, std::string("Information"));
        QCOMPARE(rig.LastBoxText(), std::string("Your new Signature has been saved .."));
        const std::string file = rig.FileOf("Storm Watch");
        QVERIFY(!file.empty());
        QVERIFY(fs::is_regular_file(rig.Templates() / file));
        QVERIFY(fs::is_regular_file(rig.Templates() / "images" / "storm_cloud.png"));
        // One more than before: the template itself. The copied picture lies in the subfolder,
        // which this listing skips.
        QCOMPARE(rig.TemplateFiles().size(), before.size() + 1);
        QVERIFY(rig.C<QComboBox>("SigBox")->findText("Storm Watch") >= 0);
        // Saving closes the template: the list returns to its prompt, the name is cleared and the
        // controls are disabled again.
        QCOMPARE(rig.C<QComboBox>("SigBox")->currentText(), Q(kPrompt));
        QVERIFY(rig.C<QLineEdit>("SigName")->text().isEmpty());
        for (const char* off : {"SaveSigBtn", "EditSig", "SigHtml", "SigWeather"})
            QVERIFY2(!Enabled(rig, off), off);

        // Must be a copy, not a reference: the next pick loads another design into `host.design`,
        // and the comparison would then hold the design against itself.
        const SigDesign made = rig.host.design;
        FieldStyle weather = made.Styles.Field(kPartWeather);
        QVERIFY(weather.Bold && weather.Styled);
        QCOMPARE(weather.FontFamily, std::string("Georgia"));
        QCOMPARE(weather.FontSize, std::string("14"));
        QCOMPARE(weather.FontColor, std::string("1F4E79"));
        QCOMPARE(made.Styles.Table.CellColor, std::string("FFFFCC"));
        QCOMPARE(made.Styles.Table.BorderWidth, std::string("3"));
        // No step of this test chose a border colour, so this is the default that has to survive
        // next to the chosen width.
        QCOMPARE(made.Styles.Table.BorderColor, std::string("000000"));
        QCOMPARE(made.Styles.Table.Align, std::string("CENTER"));

        // Loaded again, it reads back to the same model and can be edited.
        rig.Pick("Storm Watch");
        const SigDesign& loaded = rig.host.design;
        // Shows that nothing is lost on the way through the file: what the HTML is parsed into
        // equals what it was written from.
        QVERIFY(loaded.Styles == made.Styles);
        QVERIFY(loaded.Shown == made.Shown);
        QVERIFY(!rig.C<QCheckBox>("SigCookie")->isChecked());
        QVERIFY(rig.C<QRadioButton>("CenterRadioButton")->isChecked());
        QCOMPARE(loaded.PicturePath, (rig.Templates() / "images" / "storm_cloud.png").string());
        QVERIFY(Enabled(rig, "EditSig"));

        rig.Click("EditSig");
        QVERIFY(Enabled(rig, "SaveSigBtn"));
        QVERIFY(Enabled(rig, "SigName"));
        // While a template is open for editing no second one can be started.
        QVERIFY(!Enabled(rig, "CreateSigBtn"));
        rig.FieldMenu("SigPerson1", "Italics1");
        rig.TypeName("Storm Watch II");
        rig.Click("SaveSigBtn");
        QCOMPARE(rig.LastBoxText(), std::string("Your changes have been saved.."));
        // A rename changes the display name only. The entry keeps its file, so the old name is
        // gone and the file count stays one above the start.
        QCOMPARE(rig.FileOf("Storm Watch II"), file);
        QVERIFY(rig.FileOf("Storm Watch").empty());
        QCOMPARE(rig.TemplateFiles().size(), before.size() + 1);
        rig.Pick("Storm Watch II");
        QVERIFY(rig.host.design.Styles.Field(kPartPersonal1).Italic);
        // Styling the first personal text must leave the weather style as it was, through a second
        // save and load.
        QVERIFY(rig.host.design.Styles.Field(kPartWeather) == weather);
        QVERIFY(rig.h.ui.errors.empty());
    }

    // An edit lives only on the page until it is saved, so "Cancel" must leave the file as it was
    // and put each control back to its idle state.
    void cancelDropsAnEditAndResetsThePage() {
        DesignerRig rig;
        rig.CreateNew("Keep Me");
        rig.Click("SaveSigBtn");
        const fs::path file = rig.Templates() / rig.FileOf("Keep Me");
        // Read before the edit, to compare the file's content with afterwards.
        const std::string saved = ReadFile(file);

        rig.Pick("Keep Me");
        rig.Click("EditSig");
        rig.FieldMenu("SigCookie", "Underline1");
        rig.Click("HIGButton4");
        QCOMPARE(ReadFile(file), saved);
        QVERIFY(rig.C<QLineEdit>("SigName")->text().isEmpty());
        QVERIFY(!Enabled(rig, "EditSig"));
        QVERIFY(!rig.C<QCheckBox>("EditSig")->isChecked());
        QVERIFY(!Enabled(rig, "SigHtml"));
        QVERIFY(rig.C<QCheckBox>("SigHtml")->isChecked());
        QVERIFY(!Enabled(rig, "SaveSigBtn"));
        QVERIFY(Enabled(rig, "CreateSigBtn"));
        for (const char* off : {"SigCookie", "PicButton", "StyleBtn", "CenterRadioButton"})
            QVERIFY2(!Enabled(rig, off), off);
        QCOMPARE(rig.C<QComboBox>("SigBox")->currentText(), Q(kPrompt));
        // The design itself is emptied too; a path left here would still point to the template
        // just cancelled.
        QVERIFY(rig.host.design.TemplatePath.empty());
    }

    void textTemplateIsWrittenAsPlaceholderLines() {
        DesignerRig rig;
        rig.CreateNew("Plain Words");
        rig.Click("SigHtml"); // unticked: the new template is a text one
        QVERIFY(rig.C("acHTMLViewer1")->isHidden());
        auto* memo = rig.C<QPlainTextEdit>("SigMemo");
        QVERIFY(!memo->isHidden());
        QVERIFY(!Enabled(rig, "PicButton"));
        QVERIFY(!Enabled(rig, "StyleBtn"));
        rig.Click("SigCreated");
        QVERIFY(!memo->toPlainText().contains("Created by"));
        // The separator part is still ticked, so the text begins with its line of two dashes.
        QVERIFY(memo->toPlainText().startsWith("--\n"));
        rig.Click("SaveSigBtn");
        const std::string file = rig.FileOf("Plain Words");
        QVERIFY(file.ends_with(".txt"));
        // "Created by" was unticked and has no placeholder here. The others stand in the page's
        // fixed order, and lines end in CR LF in the file although the text box uses a bare line
        // feed.
        QCOMPARE(ReadFile(rig.Templates() / file),
                 std::string("--\r\n%WEATHER%\r\n%COOKIE%\r\n%PERSONAL_MSG1%\r\n%PERSONAL_MSG2%\r\n"
                             "%PERSONAL_MSG3%\r\n"));
        rig.Pick("Plain Words");
        QVERIFY(!memo->isHidden());
        // The file holds %COOKIE%; the view has to show the cookie's text in its place.
        QVERIFY(memo->toPlainText().contains("Fortune favours the bold"));
        QVERIFY(Enabled(rig, "EditSig"));
    }

    void deleteRemovesOnlyDesignerMadeTemplatesAndTheTrayFollows() {
        DesignerRig rig;
        rig.CreateNew("Gone Soon");
        rig.Click("SaveSigBtn");
        const std::string file = rig.FileOf("Gone Soon");
        // Later steps count from here: the press with nothing selected adds no box, the refusal
        // for a shipped template adds one, and the press after typing adds none.
        const std::size_t boxes = rig.h.ui.boxes.size();

        // Nothing selected: nothing happens.
        rig.Click("DeleteSigBtn");
        QCOMPARE(rig.h.ui.boxes.size(), boxes);

        rig.Pick("Default Signature");
        rig.Click("DeleteSigBtn");
        QCOMPARE(rig.h.ui.boxes.back().caption, std::string("Information"));
        QCOMPARE(rig.LastBoxText(), std::string("Cannot delete default templates!"));
        QVERIFY(fs::exists(rig.Templates() / "nb_html.htm"));

        // Text typed over the list is no selection.
        rig.Pick("Gone Soon");
        // Typing at the end makes "Gone Soonx", which matches no entry. The page must not fall
        // back on the entry picked before, or it would offer to delete the wrong template.
        QTest::keyClicks(rig.C<QComboBox>("SigBox")->lineEdit(), "x");
        rig.Click("DeleteSigBtn");
        QCOMPARE(rig.h.ui.boxes.size(), boxes + 1);
        QCOMPARE(rig.C<QComboBox>("SigBox")->currentText(), QString("Gone Soonx"));

        rig.Pick("Gone Soon");
        // Answers the next box only; the second press further down meets the test UI's normal
        // answer. As the template is not picked again in between, this also shows that a refused
        // delete keeps the selection.
        rig.h.ui.SetNextAnswer(MsgAnswer::Cancel);
        rig.Click("DeleteSigBtn");
        QCOMPARE(rig.h.ui.boxes.back().caption, std::string("Confirm"));
        QCOMPARE(rig.LastBoxText(), std::string("Delete Gone Soon Template File?"));
        QVERIFY(rig.h.ui.boxes.back().buttons == MsgButtons::OkCancel);
        QVERIFY(fs::exists(rig.Templates() / file));

        // Deletes the template while it is open for editing, so the delete must also end the edit
        // and clear the view.
        rig.Click("EditSig");
        rig.Click("DeleteSigBtn"); // answered OK
        QVERIFY(!fs::exists(rig.Templates() / file));
        QVERIFY(rig.FileOf("Gone Soon").empty());
        QCOMPARE(rig.C<QComboBox>("SigBox")->findText("Gone Soon"), -1);
        QVERIFY(rig.C<QTextBrowser>("acHTMLViewer1")->toPlainText().trimmed().isEmpty());
        QVERIFY(!Enabled(rig, "SaveSigBtn"));
        QVERIFY(!Enabled(rig, "SigWeather"));
        QVERIFY(Enabled(rig, "CreateSigBtn"));
        // `Show` opens a dialog of its own, so the rig's first one is ended beforehand.
        rig.dialog.reset();

        // Closing the dialog rebuilds the tray's menu from the catalogue.
        rig.Show([](SettingsDialog& dialog) {
            // On a first run closing may turn to the mail programs instead of ending the dialog,
            // so the button is pressed again if the dialog still stands.
            Control<QAbstractButton>(dialog, "acBitBtn2")->click();
            if (dialog.isVisible())
                Control<QAbstractButton>(dialog, "acBitBtn2")->click();
        });
        // Exactly one rebuild is expected although the button may have been pressed twice.
        QCOMPARE(rig.host.menuRebuilds, 1);
        SignatureMenu menu;
        // Built from the same context into a menu of the test's own, to see what the tray would
        // list.
        RebuildSignatureMenu(rig.h.ctx, menu);
        for (const SignatureMenuItem& item : menu)
            QVERIFY(item.Caption != "Gone Soon");
    }

    void newTemplateReachesTheTrayWhenTheDialogCloses() {
        DesignerRig rig;
        rig.CreateNew("Tray Bound");
        rig.Click("SaveSigBtn");
        rig.dialog.reset();
        rig.Show([](SettingsDialog& dialog) {
            Control<QAbstractButton>(dialog, "acBitBtn2")->click();
            if (dialog.isVisible())
                Control<QAbstractButton>(dialog, "acBitBtn2")->click();
        });
        // Confirms that the dialog really ended through its button, so the rebuild counted next
        // belongs to a normal close.
        QVERIFY(!rig.leftOpen);
        QCOMPARE(rig.host.menuRebuilds, 1);
        SignatureMenu menu;
        RebuildSignatureMenu(rig.h.ctx, menu);
        QVERIFY(std::any_of(menu.begin(), menu.end(),
                            [](const SignatureMenuItem& item) { return item.Caption == "Tray Bound"; }));
    }

    // Names are checked twice, when a template is created and again when it is saved, as the name
    // field can be changed in between. Each refusal has its own text.
    void namesAreCheckedOnCreateAndOnSave() {
        DesignerRig rig;
        const auto files = rig.TemplateFiles();
        // The preset "Example: My New Signature" is itself refused as a name, so a cancelled
        // question creates nothing.
        rig.pickers.inputAnswers.push_back(std::nullopt); // Cancel gives the preset back
        rig.Click("CreateSigBtn");
        QCOMPARE(rig.h.ui.boxes.back().caption, std::string("Error"));
        QCOMPARE(rig.LastBoxText(), std::string("Invalid Name\n\rPlease try again .."));
        rig.CreateNew("");
        QCOMPARE(rig.LastBoxText(), std::string("Invalid Name\n\rPlease try again .."));
        rig.CreateNew("Default Signature");
        QCOMPARE(rig.LastBoxText(),
                 std::string("Invalid signature name, already exists \n\rPlease try again .."));
        QVERIFY(rig.h.ui.boxes.back().icon == MsgIcon::Error);
        QVERIFY(!Enabled(rig, "SaveSigBtn"));

        rig.CreateNew("default signature"); // letter case makes it new
        QVERIFY(Enabled(rig, "SaveSigBtn"));
        rig.TypeName("");
        rig.Click("SaveSigBtn");
        QCOMPARE(rig.h.ui.boxes.back().caption, std::string("Error"));
        // The missing name is reported under the caption "Error" but with the information icon,
        // unlike the name already taken, which gets the error icon.
        QVERIFY(rig.h.ui.boxes.back().icon == MsgIcon::Information);
        QCOMPARE(rig.LastBoxText(),
                 std::string("Your new \"Signature Name\" is empty!\n\r\n\rPlease give the new "
                             "signature a name and \n\rtry again.."));
        rig.TypeName("Text Only");
        rig.Click("SaveSigBtn");
        QVERIFY(rig.h.ui.boxes.back().icon == MsgIcon::Error);
        QCOMPARE(rig.LastBoxText(), std::string("Invalid Name, already exists \n\rPlease try again .."));
        // Compared with the listing from the start: none of the refused names may have left a file
        // behind.
        QVERIFY(rig.TemplateFiles() == files);
        // Still editing, so the name can be corrected.
        QVERIFY(Enabled(rig, "SaveSigBtn"));
        QVERIFY(Enabled(rig, "SigName"));
    }

    void doubleClickCopiesTheSignatureFileAndKeyboardOpensTheFieldMenu() {
        DesignerRig rig;
        rig.Pick("Centered Signature");
        // The double click goes to the line edit inside the combo box, as that is the part of an
        // editable list that receives the mouse.
        QTest::mouseDClick(rig.C<QComboBox>("SigBox")->lineEdit(), Qt::LeftButton);
        // What is copied is the path of the finished signature, not of the template. `SigFolder`
        // is joined as it stands, so it has to end in a separator.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 Q(rig.h.ctx.AppSettings.SigFolder + "SIG_nb_centered_html.htm"));

        rig.CreateNew("By Keys");
        QWidget* weather = rig.C("SigWeather");
        // Context menu event as the keyboard causes it, with the position in both local and screen
        // coordinates; it is sent to the part box without a mouse press.
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(2, 2),
                                  weather->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(weather, &menuKey);
        QVERIFY(rig.C<QMenu>("SigPopupMenu")->isVisible());
        rig.ChooseIn("SigPopupMenu", "Underline1");
        QVERIFY(rig.host.design.Styles.Field(kPartWeather).Underline);
    }

    // In a QDialog, Enter normally presses the default button, which would close the settings in
    // the middle of typing a name.
    void enterInTheNameFieldOrTheListKeepsTheDialogOpen() {
        DesignerRig rig;
        rig.dialog->show();
        rig.CreateNew("Enter Test");
        QLineEdit* name = rig.C<QLineEdit>("SigName");
        name->setFocus();
        QTest::keyClick(name, Qt::Key_Return);
        // `Key_Return` is the main key and `Key_Enter` the one on the number pad; Qt tells them
        // apart, so both are tried.
        QTest::keyClick(name, Qt::Key_Enter);
        QVERIFY(rig.dialog->isVisible());
        // A dialog that has not been finished also reads as Rejected, so this shows that Enter did
        // not accept it; that it still stands is checked above.
        QCOMPARE(rig.dialog->result(), int(QDialog::Rejected));
        QCOMPARE(rig.host.applies, 0);
        QVERIFY(rig.h.ui.boxes.empty());
        QVERIFY(rig.dialog->DesignerPage().HasUnsavedWork());

        // Enter in the list opens the entry whose name was typed.
        QLineEdit* typed = rig.C<QComboBox>("SigBox")->lineEdit();
        // Selects the text in the field first, so that the typed name replaces the prompt instead
        // of being added to it.
        typed->selectAll();
        QTest::keyClicks(typed, "Text Only");
        QTest::keyClick(typed, Qt::Key_Return);
        QVERIFY(rig.dialog->isVisible());
        QCOMPARE(name->text(), QString("Text Only"));
        QVERIFY(rig.C<QCheckBox>("EditSig")->isEnabled());
        rig.dialog->hide();
    }

    // Covers the ways of closing: Escape, OK, the window's close box and the close button. Each
    // block has its own rig, so the unsaved work of one cannot raise a question in the next.
    void closingWithUnsavedWorkAsksSaveDiscardOrBack() {
        const std::string question =
            "The signature template you are working on has not been saved.\n\rSave it before closing?";
        {
            DesignerRig rig;
            rig.h.ctx.FirstRun = false; // no first-run turn to the mail programs
            rig.dialog->show();
            rig.CreateNew("Kept Open");
            // Leaves the page first, so that the check further down proves that choosing to go
            // back also brings the designer page to the front.
            rig.dialog->Pages()->setCurrentIndex(0);
            rig.h.ui.SetNextAnswer(MsgAnswer::Cancel); // back to the page
            QTest::keyClick(rig.dialog.get(), Qt::Key_Escape);
            QVERIFY(rig.dialog->isVisible());
            QCOMPARE(rig.LastBoxText(), question);
            QVERIFY(rig.h.ui.boxes.back().buttons == MsgButtons::SaveDiscardCancel);
            QCOMPARE(rig.dialog->Pages()->currentWidget(),
                     static_cast<QWidget*>(&rig.dialog->DesignerPage()));
            QVERIFY(rig.FileOf("Kept Open").empty());

            // For this question Yes stands for Save, No for Discard and Cancel for going back to
            // the page.
            rig.h.ui.SetNextAnswer(MsgAnswer::Yes); // Save with OK
            rig.C<QAbstractButton>("acBitBtn1")->click();
            QVERIFY(!rig.dialog->isVisible());
            QCOMPARE(rig.dialog->result(), int(QDialog::Accepted));
            QVERIFY(!rig.FileOf("Kept Open").empty());
        }
        {
            DesignerRig rig;
            rig.h.ctx.FirstRun = false; // no first-run turn to the mail programs
            rig.dialog->show();
            rig.CreateNew("Dropped");
            rig.h.ui.SetNextAnswer(MsgAnswer::No); // Discard with the close box
            rig.dialog->close();
            QVERIFY(!rig.dialog->isVisible());
            QCOMPARE(rig.LastBoxText(), question);
            QVERIFY(rig.FileOf("Dropped").empty());
        }
        {
            DesignerRig rig;
            rig.h.ctx.FirstRun = false; // no first-run turn to the mail programs
            rig.dialog->show();
            rig.CreateNew("Bad Later");
            // A name that saving refuses, so the choice to save cannot be carried out and the
            // dialog has to stay open.
            rig.TypeName("a <b>");
            rig.h.ui.SetNextAnswer(MsgAnswer::Yes); // Save, which is refused: the dialog stays
            rig.C<QAbstractButton>("acBitBtn2")->click();
            QVERIFY(rig.dialog->isVisible());
            QCOMPARE(rig.LastBoxText(), std::string("Invalid Name\n\rPlease try again .."));
            rig.Click("HIGButton4"); // "Cancel" of the page drops the work
            // Counted after the work was dropped, so an unchanged number means that the next close
            // asked nothing.
            const std::size_t boxes = rig.h.ui.boxes.size();
            rig.C<QAbstractButton>("acBitBtn2")->click();
            QVERIFY(!rig.dialog->isVisible());
            QCOMPARE(rig.h.ui.boxes.size(), boxes);
        }
        {
            DesignerRig rig; // a loaded template opened for editing asks only once changed
            rig.h.ctx.FirstRun = false;
            rig.dialog->show();
            rig.Pick("Text Only");
            rig.Click("EditSig");
            rig.C<QAbstractButton>("acBitBtn2")->click();
            QVERIFY(!rig.dialog->isVisible());
            QVERIFY(rig.h.ui.boxes.empty());
        }
    }

    void personalTextHintFollowsTheSignatureSettingsBox() {
        DesignerRig rig;
        rig.dialog->show();
        QCheckBox* personal = rig.C<QCheckBox>("PersonalSigChk");
        QLabel* hint = rig.C<QLabel>("PersonalTextHint");
        // Changed while another page is in front; the hint has to be right by the time the
        // designer page is opened.
        personal->setChecked(false);
        rig.dialog->Pages()->setCurrentIndex(2);
        QVERIFY(hint->isVisible());
        QVERIFY(hint->toolTip().contains("\"Display personal text after weather signature.\""));
        rig.dialog->Pages()->setCurrentIndex(1);
        personal->setChecked(true);
        rig.dialog->Pages()->setCurrentIndex(2);
        // The designer page is in front again here, so the hint is missing because of the tick and
        // not just because its page is covered.
        QVERIFY(!hint->isVisible());
        rig.dialog->hide();
    }

    void viewOfASavedTemplateSizesTextAsTheSignatureDoes() {
        DesignerRig rig;
        rig.CreateNew("Sizes");
        rig.FieldMenu("SigWeather", "Large1"); // 12 pt
        rig.FieldMenu("SigCookie", "Small1");  // 8 pt
        rig.Click("SaveSigBtn");
        // Picks the saved template so that the sizes checked are those read back from its file,
        // not those left over from the menus.
        rig.Pick("Sizes");
        auto* viewer = rig.C<QTextBrowser>("acHTMLViewer1");
        QCOMPARE(FormatOf(*viewer, "Currently in").fontPointSize(), 12.0);
        QCOMPARE(FormatOf(*viewer, "Fortune favours").fontPointSize(), 8.0);
        QCOMPARE(FormatOf(*viewer, "Created by").fontPointSize(), 10.0); // <FONT SIZE=2>
    }

    // Each control with the keyboard focus shows the focus frame, and none
    // without it. NIMBREL_SCREENSHOT_DIR, when set, receives pictures of the
    // page with the focus on the list, a part box and the name field.
    void keyboardFocusIsVisibleOnTheDesignerPage() {
        // The dialog has to be shown and active, or no control would receive the focus, and a
        // template is created so that most of the page's controls are enabled.
        DesignerRig rig;
        rig.dialog->show();
        rig.dialog->Pages()->setCurrentIndex(2);
        QApplication::setActiveWindow(rig.dialog.get());
        QVERIFY(QTest::qWaitForWindowActive(rig.dialog.get()));
        rig.CreateNew("Focus");
        // The colour the focus frame is drawn in. Pixels are compared for exact equality, so a
        // changed frame colour has to be changed here too.
        const QColor frame(255, 255, 128);
        // Draws the control alone into an image and counts the pixels in the frame colour, so a
        // frame on a neighbouring control does not count.
        const auto framePixels = [&frame](QWidget* control) {
            const QImage image = control->grab().toImage();
            int count = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    count += image.pixelColor(x, y) == frame;
            return count;
        };
        const QString shots = qEnvironmentVariable("NIMBREL_SCREENSHOT_DIR");
        for (const char* name : {"SigBox", "SigWeather", "LeftRadioButton", "SigName", "SaveSigBtn",
                                 "EditSig", "acHTMLViewer1", "acBitBtn1"}) {
            QWidget* control = rig.C(name);
            // A disabled control cannot take the focus. "EditSig" is such a one here, as a
            // template has just been created.
            if (!control->isEnabled())
                continue;
            // Moves the focus to a part box that is not in the list, so that each control is first
            // seen without a frame and then with one.
            rig.C("SigCookie")->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            QVERIFY2(framePixels(control) == 0, name);
            control->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            QVERIFY2(control->hasFocus(), name);
            // Only a lower bound, as the length of the frame depends on the control's size; more
            // than 20 pixels rules out a few stray ones.
            QVERIFY2(framePixels(control) > 20, name);
            if (!shots.isEmpty() && QStringList({"SigBox", "SigWeather", "SigName"}).contains(name))
                rig.dialog->grab().save(shots + "/settings-signature-creator-focus-" + QString(name) +
                                        ".png");
        }
        QTabBar* tabs = rig.dialog->Pages()->tabBar();
        tabs->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QVERIFY(framePixels(tabs) > 20);
        // The frames must fit on the other pages as well.
        for (int page = 0; !shots.isEmpty() && page < rig.dialog->Pages()->count(); ++page) {
            rig.dialog->Pages()->setCurrentIndex(page);
            for (QWidget* child : rig.dialog->Pages()->currentWidget()->findChildren<QWidget*>())
                if (child->isVisible() && child->isEnabled() && child->focusPolicy() & Qt::TabFocus) {
                    child->setFocus(Qt::TabFocusReason);
                    break;
                }
            QApplication::processEvents();
            rig.dialog->grab().save(shots + "/settings-page-" + QString::number(page) + "-focus.png");
        }
        // Hides the dialog instead of closing it, as closing would ask about the template that was
        // never saved.
        rig.dialog->hide();
    }

    // In edit mode the template's text box takes typing, but Tab moves the
    // focus on (to the name and the buttons after it) and Shift+Tab back, as
    // in every other field; Ctrl+Tab still switches the page.
    void tabLeavesTheTemplateTextBox() {
        DesignerRig rig;
        rig.dialog->show();
        rig.dialog->Pages()->setCurrentIndex(2);
        // Without an active window `QApplication::focusWidget()` would give no useful answer to
        // the checks below.
        QVERIFY(QTest::qWaitForWindowActive(rig.dialog.get()));
        rig.Pick("Text Only");
        rig.Click("EditSig");
        auto* memo = rig.C<QPlainTextEdit>("SigMemo");
        QVERIFY(memo->isVisible() && !memo->isReadOnly());
        const QString before = memo->toPlainText();

        memo->setFocus(Qt::TabFocusReason);
        QTest::keyClick(memo, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), rig.C("SigName"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), memo);
        // The same text as before shows that neither key press typed a tab into the template.
        QCOMPARE(memo->toPlainText(), before);

        QTest::keyClick(memo, Qt::Key_Tab, Qt::ControlModifier);
        // From this page, index 2, Ctrl+Tab goes on to index 3.
        QCOMPARE(rig.dialog->Pages()->currentIndex(), 3);
        rig.dialog->hide();
    }

    void shiftF10OpensTheFieldMenu() {
        DesignerRig rig;
        rig.CreateNew("Shift F10");
        // Sends a real key press, unlike the ready-made context menu event used in the
        // double-click test, so the shortcut itself is tried.
        QTest::keyClick(rig.C("SigCookie"), Qt::Key_F10, Qt::ShiftModifier);
        QVERIFY(rig.C<QMenu>("SigPopupMenu")->isVisible());
        rig.ChooseIn("SigPopupMenu", "Italics1");
        QVERIFY(rig.host.design.Styles.Field(kPartCookie).Italic);
    }
};

} // namespace nimbrel::test

// Supplies `main` with the QApplication that widgets need and runs the private slots in the order
// they are declared. The moc file has to be included below because a class with Q_OBJECT is
// defined in this source.
QTEST_MAIN(nimbrel::test::SettingsDesignerTest)
#include "SettingsDesignerTest.moc"
