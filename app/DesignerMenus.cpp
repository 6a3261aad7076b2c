#include "app/DesignerMenus.h"

#include <QActionGroup>

namespace nimbrel {

namespace {

struct ItemSpec {
    const char* name;
    const char* caption;
    int tag;
};

constexpr ItemSpec kFontItems[] = {
    {"Arial1", "Arial", 11},           {"Courier1", "Courier", 12},
    {"ComicSans1", "Comic Sans", 13},  {"Georgia1", "Georgia", 14},
    {"Impact1", "Impact", 15},         {"Tahoma1", "Tahoma", 19},
    {"TimesNewRoman1", "Times New Roman", 16}, {"Trebuchet1", "Trebuchet", 17},
    {"Verdana1", "Verdana", 18},
};
constexpr ItemSpec kSizeItems[] = {
    {"Small1", "Small", 21},     {"Normal1", "Normal", 22},     {"Large1", "Large", 23},
    {"XLarge1", "X-Large", 24}, {"XXLarge1", "XX-Large", 25},
};
constexpr ItemSpec kWidthItems[] = {
    {"N11", "1", 11}, {"N21", "2", 12}, {"N31", "3", 13}, {"N41", "4", 14}, {"N51", "5", 15},
};
constexpr int kCancelTag = 255;
constexpr int kBorderHeaderTag = 99;

QAction* AddItem(QMenu* menu, const ItemSpec& spec, const std::function<void(int)>& handler,
                 bool checkable = false) {
    QAction* item = menu->addAction(QString::fromLatin1(spec.caption));
    item->setObjectName(QString::fromLatin1(spec.name));
    item->setData(spec.tag);
    item->setCheckable(checkable);
    if (handler) {
        const int tag = spec.tag;
        QObject::connect(item, &QAction::triggered, menu, [handler, tag] { handler(tag); });
    }
    return item;
}

// A group whose items show radio bullets yet may all stand unchecked.
QActionGroup* RadioGroup(QMenu* menu) {
    auto* group = new QActionGroup(menu);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    return group;
}

QMenu* AddSubmenu(QMenu* menu, const char* name, const char* caption) {
    auto* submenu = new QMenu(QString::fromLatin1(caption), menu);
    submenu->setObjectName(QString::fromLatin1(name) + QStringLiteral("Menu"));
    QAction* header = menu->addMenu(submenu);
    header->setObjectName(QString::fromLatin1(name));
    header->setData(0);
    return submenu;
}

QMenu* BuildFieldMenu(QWidget* parent, const std::function<void(int)>& onField) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("SigPopupMenu"));
    AddItem(menu, {"Bold1", "Bold", 1}, onField, true);
    AddItem(menu, {"Italics1", "Italics", 2}, onField, true);
    AddItem(menu, {"Underline1", "Underline", 3}, onField, true);

    QMenu* fonts = AddSubmenu(menu, "Font1", "Font");
    QActionGroup* fontGroup = RadioGroup(fonts);
    for (const ItemSpec& spec : kFontItems) {
        QAction* item = AddItem(fonts, spec, onField, true);
        // Tahoma shows a tick, the other fonts a bullet.
        if (spec.tag != 19)
            fontGroup->addAction(item);
    }
    QMenu* sizes = AddSubmenu(menu, "FontSize1", "Font Size");
    QActionGroup* sizeGroup = RadioGroup(sizes);
    for (const ItemSpec& spec : kSizeItems)
        sizeGroup->addAction(AddItem(sizes, spec, onField, true));

    AddItem(menu, {"Color1", "Font Color", 4}, onField);
    AddItem(menu, {"Background1", "Background", 5}, onField);
    menu->addSeparator()->setObjectName(QStringLiteral("N1"));
    AddItem(menu, {"Exit1", "Cancel", kCancelTag}, onField);
    return menu;
}

QMenu* BuildTableMenu(QWidget* parent, const std::function<void(int)>& onTable) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("StyleMenu"));
    AddItem(menu, {"BackgroundColor1", "Background Color", 1}, onTable);
    QMenu* widths = AddSubmenu(menu, "Border2", "Border");
    menu->actions().last()->setData(kBorderHeaderTag);
    QActionGroup* widthGroup = RadioGroup(widths);
    for (const ItemSpec& spec : kWidthItems)
        widthGroup->addAction(AddItem(widths, spec, onTable, true));
    AddItem(menu, {"Border1", "Border Color", 2}, onTable);
    menu->addSeparator()->setObjectName(QStringLiteral("N2"));
    AddItem(menu, {"ResetStyle1", "Reset Style", 3}, onTable);
    menu->addSeparator()->setObjectName(QStringLiteral("N3"));
    AddItem(menu, {"Cancel1", "Cancel", kCancelTag}, onTable);
    return menu;
}

} // namespace

DesignerMenus BuildDesignerMenus(QWidget* parent, const std::function<void(int)>& onField,
                                 const std::function<void(int)>& onTable) {
    return DesignerMenus{BuildFieldMenu(parent, onField), BuildTableMenu(parent, onTable)};
}

QAction* MenuItem(const QMenu& menu, const char* name) {
    return menu.findChild<QAction*>(QString::fromLatin1(name));
}

int MenuTag(const QAction& item) {
    return item.data().toInt();
}

} // namespace nimbrel
