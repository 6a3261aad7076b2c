#pragma once

#include <QMenu>
#include <functional>

namespace nimbrel {

// The designer's two popup menus. Every command item carries its command
// number in its data (the item's Tag); a click hands that number to the
// menu's handler. Check marks are set by the page before each opening.
struct DesignerMenus {
    QMenu* Field = nullptr; // SigPopupMenu, opened on a field's check box
    QMenu* Table = nullptr; // StyleMenu, opened at the "Style" button
};

// Builds both menus as children of `parent`; onField and onTable receive the
// Tag of each command item chosen.
DesignerMenus BuildDesignerMenus(QWidget* parent, const std::function<void(int)>& onField,
                                 const std::function<void(int)>& onTable);

// The item of `menu` or its submenus with this object name.
QAction* MenuItem(const QMenu& menu, const char* name);
// The command number an item carries.
int MenuTag(const QAction& item);

} // namespace nimbrel
