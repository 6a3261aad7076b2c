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

// A chosen item's Tag and, for a checkable item, its check after the click.
using MenuCommand = std::function<void(int tag, bool checked)>;

// Builds both menus as children of `parent`; onField and onTable receive
// each command item chosen.
DesignerMenus BuildDesignerMenus(QWidget* parent, const MenuCommand& onField, const MenuCommand& onTable);

// Checks every item of `menu` whose Tag `checked` answers true for.
void SetMenuChecks(QMenu& menu, const std::function<bool(int tag)>& checked);

} // namespace nimbrel
