#include "SafeFileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QSaveFile>

namespace chart {

namespace {

void showError(QWidget* parent, const QString& fileName, const QString& reason) {
    QMessageBox box(QMessageBox::Critical, QCoreApplication::translate("chart", "Cannot save"),
                    QString(), QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("SaveErrorBox"));
    // Before the text, so that a file name is never parsed as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(QCoreApplication::translate("chart", "The file “%1” could not be written: %2.")
                    .arg(QDir::toNativeSeparators(fileName), reason));
    box.exec();
}

} // namespace

bool writeFileSafely(QWidget* parent, const QString& fileName,
                     const std::function<bool(QIODevice&)>& fill) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        showError(parent, fileName, file.errorString());
        return false;
    }
    if (!fill(file)) {
        // A failed write of the device itself explains more than the content's producer can.
        const QString reason =
            file.error() != QFileDevice::NoError
                ? file.errorString()
                : QCoreApplication::translate("chart", "the content could not be produced");
        file.cancelWriting();
        showError(parent, fileName, reason);
        return false;
    }
    if (!file.commit()) {
        showError(parent, fileName, file.errorString());
        return false;
    }
    return true;
}

} // namespace chart
