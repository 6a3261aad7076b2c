/*
 * Builds the designer's two popup menus and sets their check marks. Both are assembled from the
 * AddItem overloads and AddSubmenu, which give each action an object name and keep its tag in its
 * data. A click sends that tag to the handler of the menu it belongs to, while SetMenuChecks reads
 * the same tag back to decide on the check mark. The tag is thus the one link between an item and
 * its command, and the captions can change freely.
 */
#include "app/DesignerMenus.h"

#include <QActionGroup>

#include "designer/StyleMenus.h"

namespace nimbrel {

namespace {

// What sets one fixed item apart; the braced lists in the builders below are turned into this.
struct ItemSpec {
    const char* name;
    const char* caption;
    int tag;
};

// Object names of the font and size items, in the order of the designer's
// font and size tables.
constexpr const char* kFontNames[] = {"Arial1",  "Courier1",       "ComicSans1", "Georgia1", "Impact1",
                                      "Tahoma1", "TimesNewRoman1", "Trebuchet1", "Verdana1"};
constexpr const char* kSizeNames[] = {"Small1", "Normal1", "Large1", "XLarge1", "XXLarge1"};
// Names and tables are matched by index, so an entry added to only one of them stops the build
// here. The order is not checked.
static_assert(std::size(kFontNames) == kFontItems.size() && std::size(kSizeNames) == kSizeItems.size());
constexpr const char* kWidthNames[] = {"N11", "N21", "N31", "N41", "N51"};
// BuildFieldMenu leaves the font with this tag out of the radio group, so choosing another font
// does not clear its check by itself. It has to change along with the tag in kFontItems.
constexpr int kTahomaTag = 19;

QAction* AddItem(QMenu* menu, const char* name, QString caption, int tag, const MenuCommand& handler,
                 bool checkable = false) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    item->setData(tag);
    item->setCheckable(checkable);
    // The handler is copied into the connection, so the caller's object need not outlive the call.
    // Only triggered is connected, which setChecked does not emit; setting check marks from code
    // therefore runs no command.
    QObject::connect(item, &QAction::triggered, menu,
                     [handler, tag](bool checked) { handler(tag, checked); });
    return item;
}

QAction* AddItem(QMenu* menu, const ItemSpec& spec, const MenuCommand& handler, bool checkable = false) {
    return AddItem(menu, spec.name, QString::fromLatin1(spec.caption), spec.tag, handler, checkable);
}

// A string_view need not end in a zero, so the length is passed along.
QString Caption(std::string_view caption) {
    return QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
}

// A group whose items show radio bullets yet may all stand unchecked.
QActionGroup* RadioGroup(QMenu* menu) {
    auto* group = new QActionGroup(menu);
    // With this policy, a click on the checked item unchecks it, and the handler then receives
    // false.
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    return group;
}

// The submenu and the action that opens it are two objects: for "Font1" the action takes that name
// and the QMenu becomes "Font1Menu".
QMenu* AddSubmenu(QMenu* menu, const char* name, const char* caption, int tag) {
    auto* submenu = new QMenu(QString::fromLatin1(caption), menu);
    submenu->setObjectName(QString::fromLatin1(name) + QStringLiteral("Menu"));
    QAction* header = menu->addMenu(submenu);
    header->setObjectName(QString::fromLatin1(name));
    header->setData(tag);
    return submenu;
}

QMenu* BuildFieldMenu(QWidget* parent, const MenuCommand& onField) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("SigPopupMenu"));
    AddItem(menu, {"Bold1", "Bold", kBoldTag}, onField, true);
    AddItem(menu, {"Italics1", "Italics", kItalicTag}, onField, true);
    AddItem(menu, {"Underline1", "Underline", kUnderlineTag}, onField, true);

    QMenu* fonts = AddSubmenu(menu, "Font1", "Font", 0);
    QActionGroup* fontGroup = RadioGroup(fonts);
    for (std::size_t i = 0; i < kFontItems.size(); ++i) {
        const MenuItem& font = kFontItems[i];
        QAction* item = AddItem(fonts, kFontNames[i], Caption(font.Caption), font.Tag, onField, true);
        // Tahoma shows a tick, the other fonts a bullet.
        if (font.Tag != kTahomaTag)
            fontGroup->addAction(item);
    }
    // Unlike the fonts, all sizes join the group, so checking one clears the one before.
    QMenu* sizes = AddSubmenu(menu, "FontSize1", "Font Size", 0);
    QActionGroup* sizeGroup = RadioGroup(sizes);
    for (std::size_t i = 0; i < kSizeItems.size(); ++i)
        sizeGroup->addAction(
            AddItem(sizes, kSizeNames[i], Caption(kSizeItems[i].Caption), kSizeItems[i].Tag, onField, true));

    AddItem(menu, {"Color1", "Font Color", kFontColorTag}, onField);
    AddItem(menu, {"Background1", "Background", kBackgroundTag}, onField);
    menu->addSeparator()->setObjectName(QStringLiteral("N1"));
    AddItem(menu, {"Exit1", "Cancel", kCancelTag}, onField);
    return menu;
}

QMenu* BuildTableMenu(QWidget* parent, const MenuCommand& onTable) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("StyleMenu"));
    AddItem(menu, {"BackgroundColor1", "Background Color", kCellColorTag}, onTable);
    QMenu* widths = AddSubmenu(menu, "Border2", "Border", kBorderSubmenuTag);
    QActionGroup* widthGroup = RadioGroup(widths);
    // Name and tag both derive from the width: width 3 takes kWidthNames[2], "N31", and the tag
    // kFirstWidthTag + 2. The five tags must therefore stay consecutive.
    for (int width = 1; width <= 5; ++width)
        widthGroup->addAction(AddItem(widths, kWidthNames[width - 1], QString::number(width),
                                      kFirstWidthTag + width - 1, onTable, true));
    AddItem(menu, {"Border1", "Border Color", kBorderColorTag}, onTable);
    menu->addSeparator()->setObjectName(QStringLiteral("N2"));
    AddItem(menu, {"ResetStyle1", "Reset Style", kResetStyleTag}, onTable);
    menu->addSeparator()->setObjectName(QStringLiteral("N3"));
    AddItem(menu, {"Cancel1", "Cancel", kCancelTag}, onTable);
    return menu;
}

} // namespace

DesignerMenus BuildDesignerMenus(QWidget* parent, const MenuCommand& onField, const MenuCommand& onTable) {
    return DesignerMenus{BuildFieldMenu(parent, onField), BuildTableMenu(parent, onTable)};
}

void SetMenuChecks(QMenu& menu, const std::function<bool(int tag)>& checked) {
    // The search is recursive and so reaches the items of the submenus too. Within a radio group,
    // checking an item clears the previous one, so if `checked` accepts two of its tags, the later
    // item keeps the mark.
    for (QAction* item : menu.findChildren<QAction*>())
        if (item->isCheckable())
            item->setChecked(checked(item->data().toInt()));
}

} // namespace nimbrel
