#include "TApplication.h"

#include "RunCancelled.h"

#include <QFileInfo>
#include <QMessageBox>

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

TApplication::~TApplication() {
    forms_.clear();
}

int TApplication::run() {
    if (!forms_.empty())
        forms_.front()->show();
    return exec();
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const model::RunCancelled&) {
        // The user stopped the run; that is no error to report.
    } catch (const std::exception& error) {
        showException(error);
    }
    return true;
}

QString TApplication::title() const {
    const QString name = QFileInfo(applicationFilePath()).completeBaseName();
    return name.left(1) + name.mid(1).toLower();
}

QString TApplication::boxText(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void TApplication::showException(const std::exception& error) {
    QMessageBox box(QMessageBox::Critical, title(), boxText(QString::fromUtf8(error.what())),
                    QMessageBox::Ok, activeWindow());
    box.setObjectName("ErrorBox");
    box.exec();
}
