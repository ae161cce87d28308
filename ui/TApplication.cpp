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
    auto* app = qobject_cast<TApplication*>(QCoreApplication::instance());
    QWidget* parent = activeWindow();
    std::unique_ptr<QMessageBox> temporary;
    QMessageBox* box = app ? app->reusableErrorBox(parent) : nullptr;
    if (!box) {
        temporary = std::make_unique<QMessageBox>(parent);
        box = temporary.get();
        box->setWindowTitle(title());
        box->setIcon(QMessageBox::Critical);
        box->setStandardButtons(QMessageBox::Ok);
    }
    box->setObjectName("ErrorBox");
    // The message quotes what the user typed: shown as it stands, never read as markup (an
    // <img> in a field would otherwise make the box load a file). The format is set before the
    // text, so the text is never parsed.
    box->setTextFormat(Qt::PlainText);
    box->setText(boxText(message));
    box->exec();
}

QMessageBox* TApplication::reusableErrorBox(QWidget* parent) {
    QWidget* mainWindow = forms_.empty() ? nullptr : forms_.front().get();
    if (parent == nullptr)
        parent = mainWindow;
    if (parent == nullptr || parent != mainWindow)
        return nullptr;
    if (errorBox_ && errorBox_->isVisible())
        return nullptr; // a box over a box
    if (!errorBox_) {
        // A box made anew for each error would leave an icon pixmap in the pixmap cache every
        // time (each box's icon is a new QIcon, so its pixmap never hits the cache); one box
        // kept for the main window shows every error with the same icon and the same window.
        errorBox_ =
            new QMessageBox(QMessageBox::Critical, title(), QString(), QMessageBox::Ok, mainWindow);
    }
    return errorBox_;
}
