#include "TApplication.h"

#include "BackgroundExport.h"
#include "LongTextEdits.h"
#include "OutOfMemory.h"
#include "RunCancelled.h"
#include "RunError.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QMetaObject>
#include <cstdio>
#ifdef __GLIBC__
#include <malloc.h>
#endif

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
#ifdef __GLIBC__
    // Blocks of a megabyte or more (a long text, its layout, its error message) get mappings of
    // their own, given back whole when freed. Left to itself the C library raises this bound
    // after each such block is freed and serves the next ones from its heap, which keeps the
    // peak of a few long texts resident for good.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

TApplication::~TApplication() {
    forms_.clear();
}

int TApplication::run() {
    connect(&termination_, &TerminationSignals::received, this, &TApplication::endOnSignal);
    if (!forms_.empty()) {
        // Made now, while there is memory for it: the box that says memory ran out must not
        // need much.
        reusableErrorBox(forms_.front().get());
        forms_.front()->show();
    }
    const int status = exec();
    return signalStatus_ != 0 ? signalStatus_ : status;
}

void TApplication::endOnSignal(int signalNumber) {
    signalStatus_ = 128 + signalNumber;
    // Nobody is there to answer whether to wait for an export: it is cancelled, and the earlier
    // file stays as it was.
    for (const std::unique_ptr<QWidget>& form : forms_)
        chart::BackgroundExport::cancelAll(form.get());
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

bool TApplication::notify(QObject* receiver, QEvent* event) {
    // A field's text is shared, not copied, so keeping it costs nothing.
    const QPointer<QLineEdit> field = qobject_cast<QLineEdit*>(receiver);
    QString before;
    if (field)
        before = field->text();
    try {
        return QApplication::notify(receiver, event);
    } catch (const OutOfMemory& e) {
        releaseMemoryReserve();
        showLater(e.message());
    } catch (const std::bad_alloc&) {
        releaseMemoryReserve();
        // The field's own state is not to be trusted after a throw inside it; its text before
        // the event is.
        if (field)
            field->setText(before);
        showLater(outOfMemoryMessage(receiver));
    } catch (const model::RunCancelled&) {
    } catch (const model::RunError& e) {
        showLater(QString::fromStdString(e.message()));
    } catch (const std::exception& e) {
        showLater(QString::fromUtf8(e.what()));
    } catch (...) {
        showLater(QStringLiteral("Unknown error"));
    }
    return false;
}

bool TApplication::takeMemoryReserve() noexcept {
    auto* app = qobject_cast<TApplication*>(QCoreApplication::instance());
    return app == nullptr || app->reserve_.take();
}

void TApplication::releaseMemoryReserve() noexcept {
    if (auto* app = qobject_cast<TApplication*>(QCoreApplication::instance()))
        app->reserve_.release();
}

QString TApplication::outOfMemoryMessage(QObject* receiver) {
    if (auto* field = qobject_cast<QLineEdit*>(receiver))
        if (const auto* edits =
                field->findChild<LongTextEdits*>(QString(), Qt::FindDirectChildrenOnly))
            return edits->changeFailure();
    return tr("Not enough memory to finish that; the fields and the charts keep what they held");
}

void TApplication::showLater(const QString& message) {
    if (errorPending_)
        return;
    errorPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this, message] {
            showError(message);
            errorPending_ = false;
            takeMemoryReserve();
        },
        Qt::QueuedConnection);
}

void TApplication::showException(std::exception_ptr error) noexcept {
    QString message;
    try {
        std::rethrow_exception(error);
    } catch (const model::RunCancelled&) {
        return; // the user stopped the run; nothing to report
    } catch (const model::RunError& e) {
        message = QString::fromStdString(e.message()); // whole, a NUL in a field's text included
    } catch (const OutOfMemory& e) {
        releaseMemoryReserve();
        message = e.message();
    } catch (const std::bad_alloc&) {
        releaseMemoryReserve();
        message = outOfMemoryMessage(nullptr);
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Unknown error");
    }
    showError(message);
    takeMemoryReserve();
}

void TApplication::showError(const QString& message) noexcept {
    try {
        auto* app = qobject_cast<TApplication*>(QCoreApplication::instance());
        QWidget* parent = activeWindow();
        std::unique_ptr<ErrorBox> temporary;
        ErrorBox* box = app ? app->reusableErrorBox(parent) : nullptr;
        if (!box) {
            temporary = std::make_unique<ErrorBox>(parent);
            box = temporary.get();
        }
        box->setWindowTitle(title());
        box->setMessage(boxText(message));
        box->exec();
    } catch (const std::bad_alloc&) {
        // Not even the box could be shown: the message goes where it still can.
        std::fputs("contamination: not enough memory to show an error\n", stderr);
    }
}

ErrorBox* TApplication::reusableErrorBox(QWidget* parent) {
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
        errorBox_ = new ErrorBox(mainWindow);
    }
    return errorBox_;
}
