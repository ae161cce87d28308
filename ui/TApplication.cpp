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

QString TApplication::title() {
    const QString name = QFileInfo(applicationFilePath()).completeBaseName();
    return name.left(1) + name.mid(1).toLower();
}

QString TApplication::boxText(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void TApplication::showException(std::exception_ptr error) noexcept {
    QString message;
    try {
        std::rethrow_exception(error);
    } catch (const model::RunCancelled&) {
        return; // the user stopped the run; nothing to report
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Unknown error");
    }
    QMessageBox box(QMessageBox::Critical, title(), boxText(message), QMessageBox::Ok,
                    activeWindow());
    box.setObjectName("ErrorBox");
    box.exec();
}
