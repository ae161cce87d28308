#include "TApplication.h"

#include "RunCancelled.h"
#include "RunError.h"

#include <QFileInfo>
#include <QMessageBox>

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

TApplication::~TApplication() {
    forms_.clear();
}

int TApplication::run() {
    connect(&termination_, &TerminationSignals::received, this, &TApplication::endOnSignal);
    if (!forms_.empty())
        forms_.front()->show();
    const int status = exec();
    return signalStatus_ != 0 ? signalStatus_ : status;
}

void TApplication::endOnSignal(int signalNumber) {
    signalStatus_ = 128 + signalNumber;
    // A window busy with a run refuses the close for now and closes itself once the run is over.
    if (forms_.empty() || forms_.front()->close())
        quit();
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
    } catch (const model::RunError& e) {
        message = QString::fromStdString(e.message()); // whole, a NUL in a field's text included
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Unknown error");
    }
    QMessageBox box(QMessageBox::Critical, title(), QString(), QMessageBox::Ok, activeWindow());
    box.setObjectName("ErrorBox");
    // The message quotes what the user typed: shown as it stands, never read as markup (an
    // <img> in a field would otherwise make the box load a file). The format is set before the
    // text, so the text is never parsed.
    box.setTextFormat(Qt::PlainText);
    box.setText(boxText(message));
    box.exec();
}
