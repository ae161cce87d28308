/*
 * Appends the visible menus to the children Qt already reports, windows first. The menu list is
 * built afresh on each call, so an index past the windows holds only while the same menus stay
 * open.
 */
#include "ApplicationAccessible.h"

#include <QApplication>
#include <QMenu>

QList<QMenu*> ApplicationAccessible::openMenus() {
    QList<QMenu*> menus;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible())
            menus << menu;
    return menus;
}

int ApplicationAccessible::childCount() const {
    return QAccessibleApplication::childCount() + static_cast<int>(openMenus().size());
}

QAccessibleInterface* ApplicationAccessible::child(int index) const {
    const int windows = QAccessibleApplication::childCount();
    if (index < windows)
        return QAccessibleApplication::child(index);
    const QList<QMenu*> menus = openMenus();
    // With two windows and one menu, index 2 is the menu and index 3 gives null.
    if (index - windows >= menus.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(menus[index - windows]);
}

int ApplicationAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const int index = QAccessibleApplication::indexOfChild(child);
    if (index >= 0 || child == nullptr)
        return index;
    // An object that is no QMenu casts to null, which the list never holds, so the result is -1.
    const auto menu = openMenus().indexOf(qobject_cast<QMenu*>(child->object()));
    return menu < 0 ? -1 : QAccessibleApplication::childCount() + static_cast<int>(menu);
}
