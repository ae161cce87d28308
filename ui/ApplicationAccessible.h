// What a screen reader gets for the application: its windows, as Qt presents them, and after them
// the menus open while they are open. Qt leaves a menu out (a popup is no window of its own to a
// screen reader), though the menu names the application as its parent.
#pragma once

#include <QAccessibleObject>
#include <QList>

class QMenu;

class ApplicationAccessible : public QAccessibleApplication {
public:
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

private:
    // The menus showing now, in the order of the application's top-level widgets.
    static QList<QMenu*> openMenus();
};
