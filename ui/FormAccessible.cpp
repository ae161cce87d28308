/*
 * Supplies QAccessible with a factory that picks an interface by class name, registered through
 * install().
 */
#include "FormAccessible.h"

#include "ApplicationAccessible.h"
#include "Unit1.h"

#include <QCoreApplication>

namespace {

QAccessibleInterface* factory(const QString& className, QObject* object) {
    if (className == QLatin1String("TForm1") && object && object->isWidgetType())
        return new FormAccessible(static_cast<TForm1*>(object));
    if (className == QLatin1String("QApplication") && object == QCoreApplication::instance())
        return new ApplicationAccessible;
    // Null leaves the object to the other factories and Qt's own interfaces.
    return nullptr;
}

} // namespace

FormAccessible::FormAccessible(TForm1* form) : QAccessibleWidget(form, QAccessible::Window) {}

void FormAccessible::install() {
    // The static's initialiser runs once, so later calls register nothing.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed)
}
