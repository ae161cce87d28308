#include "BackgroundExport.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <new>

namespace chart {

namespace {

int& progressDelay() {
    static int ms = 500;
    return ms;
}

// The progress dialog counts in steps of a thousandth, whatever the number of rows.
constexpr int kProgressSteps = 1000;
constexpr int kProgressUpdateMs = 100;

} // namespace

// The exports of the window still being written.
QList<BackgroundExport*> BackgroundExport::exportsOf(const QWidget* window) {
    QList<BackgroundExport*> running =
        window->findChildren<BackgroundExport*>(Qt::FindDirectChildrenOnly);
    running.removeIf([](const BackgroundExport* job) { return job->ended_; });
    return running;
}

BackgroundExport::BackgroundExport(QWidget* window, const QString& fileName, CsvSnapshot snapshot)
    : QObject(window), window_(window), writer_(fileName), snapshot_(std::move(snapshot)) {}

BackgroundExport* BackgroundExport::start(QWidget* window, const QString& fileName,
                                          CsvSnapshot snapshot) {
    std::unique_ptr<BackgroundExport> job(
        new BackgroundExport(window, fileName, std::move(snapshot)));
    if (!job->writer_.open(QIODevice::WriteOnly)) {
        const QString reason = job->writer_.errorString();
        job.reset();
        showWriteError(window, fileName, reason);
        return nullptr;
    }
    BackgroundExport* self = job.get();
    self->thread_.reset(QThread::create([self] { self->work(); }));
    // Queued to this object's thread, the window's, where the result is shown.
    connect(self->thread_.get(), &QThread::finished, self, &BackgroundExport::end);
    self->progressTimer_.setSingleShot(true);
    connect(&self->progressTimer_, &QTimer::timeout, self, [self] {
        if (self->dialog_)
            self->updateProgress();
        else
            self->showProgress();
    });
    self->progressTimer_.start(progressDelay());
    self->thread_->start();
    return job.release(); // owned by the window, which it is a child of
}

BackgroundExport::~BackgroundExport() {
    if (thread_) {
        progress_.stop.store(true);
        thread_->wait();
    }
    if (dialog_)
        dialog_->deleteLater();
    // writer_ goes last of these: a file that was not committed is cancelled.
}

void BackgroundExport::work() {
    try {
        if (writeCsv(snapshot_, writer_, &progress_) && !progress_.stop.load())
            written_ = writer_.commit();
        else if (writer_.failed())
            failure_ = writer_.errorString();
    } catch (const std::bad_alloc&) {
        failure_ =
            QCoreApplication::translate("chart", "there was not enough memory to produce it");
    }
    if (!written_) {
        if (failure_.isEmpty() && writer_.failed())
            failure_ = writer_.errorString();
        writer_.cancel();
    }
}

void BackgroundExport::showProgress() {
    auto* dialog = new QProgressDialog(window_);
    dialog_ = dialog;
    dialog->setObjectName(QStringLiteral("ExportProgress"));
    dialog->setWindowTitle(tr("Export data"));
    dialog->setLabelText(tr("Exporting “%1”…").arg(writer_.fileName()));
    // The window goes on meanwhile: runs, clearing, other exports.
    dialog->setWindowModality(Qt::NonModal);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setMinimumDuration(0);
    dialog->setRange(0, kProgressSteps);
    // Cancel, the dialog's close button and Escape.
    connect(dialog, &QProgressDialog::canceled, this, &BackgroundExport::cancel);
    connect(dialog, &QDialog::rejected, this, &BackgroundExport::cancel);
    updateProgress();
    dialog->show();
}

void BackgroundExport::updateProgress() {
    const std::size_t total = std::max<std::size_t>(1, snapshot_.rows());
    const std::size_t done = std::min(total, progress_.rows.load(std::memory_order_relaxed));
    if (dialog_)
        // The last step is the file put in place (synced), which can take a while.
        dialog_->setValue(static_cast<int>(
            std::min<std::size_t>(done * kProgressSteps / total, kProgressSteps - 1)));
    progressTimer_.start(kProgressUpdateMs);
}

void BackgroundExport::cancel() {
    progress_.stop.store(true);
}

void BackgroundExport::end() {
    progressTimer_.stop();
    thread_->wait();
    thread_.reset();
    if (dialog_) {
        dialog_->hide();
        dialog_->deleteLater();
    }
    const bool cancelled = progress_.stop.load() && !written_;
    if (!written_ && !cancelled)
        showWriteError(window_, writer_.fileName(),
                       failure_.isEmpty() ? QCoreApplication::translate(
                                                "chart", "the content could not be produced")
                                          : failure_);
    const bool closeWindow = closeWhenDone_;
    QWidget* window = window_;
    ended_ = true; // no longer busy for the window
    deleteLater();
    if (closeWindow && !busy(window))
        window->close();
}

bool BackgroundExport::busy(const QWidget* window) {
    return !exportsOf(window).isEmpty();
}

bool BackgroundExport::mayClose(QWidget* window) {
    if (!busy(window))
        return true;
    const QList<BackgroundExport*> running = exportsOf(window);
    QMessageBox box(QMessageBox::Question, tr("Export data"), QString(), QMessageBox::NoButton,
                    window);
    box.setObjectName(QStringLiteral("ExportOnCloseQuestion"));
    box.setTextFormat(Qt::PlainText); // a file name is shown as it stands
    box.setText(running.size() == 1
                    ? tr("“%1” is still being exported.").arg(running.front()->fileName())
                    : tr("%n files are still being exported.", nullptr, running.size()));
    box.setInformativeText(tr("Wait until the export is written, then close; or cancel it, and "
                              "the earlier file stays as it was."));
    QPushButton* wait = box.addButton(tr("Wait"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(tr("Cancel export"), QMessageBox::DestructiveRole);
    box.setDefaultButton(wait);
    // Closing the question loses nothing: the export goes on.
    box.setEscapeButton(wait);
    box.exec();
    if (box.clickedButton() == cancel) {
        cancelAll(window);
        return true;
    }
    // The exports may have ended while the question was up.
    if (!busy(window))
        return true;
    for (BackgroundExport* job : exportsOf(window)) {
        job->closeWhenDone_ = true;
        // What the window waits for shows at once.
        if (!job->dialog_)
            job->showProgress();
    }
    return false;
}

void BackgroundExport::cancelAll(QWidget* window) {
    for (BackgroundExport* job : exportsOf(window)) {
        job->setParent(nullptr);
        std::unique_ptr<BackgroundExport>{job}.reset(); // the earlier file stays
    }
}

void BackgroundExport::setProgressDelay(int ms) {
    progressDelay() = ms;
}

} // namespace chart
