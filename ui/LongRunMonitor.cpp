#include "LongRunMonitor.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QShortcut>

namespace {

// How often a long run lets the window repaint and the dialog react: smooth enough to look alive,
// rare enough to cost the run next to nothing.
constexpr qint64 kEventsIntervalMs = 30;
constexpr int kBarSteps = 1000;

} // namespace

LongRunMonitor::LongRunMonitor(QWidget* parent, int delayMs)
    : parent_(parent), delayMs_(delayMs), nextEventsAt_(delayMs) {
    clock_.start();
}

LongRunMonitor::~LongRunMonitor() = default;

bool LongRunMonitor::operator()(const model::RunProgress& progress) {
    const qint64 now = clock_.elapsed();
    if (now < nextEventsAt_)
        return true;
    nextEventsAt_ = now + kEventsIntervalMs;

    if (!dialog_) {
        dialog_ = std::make_unique<QProgressDialog>(parent_);
        dialog_->setObjectName("RunProgressDialog");
        dialog_->setWindowTitle(QCoreApplication::translate("LongRunMonitor", "Calculating"));
        // Not modal: Qt would drop the window manager's close of a window a modal dialog blocks,
        // and a close must end the run. The guard drops the rest of the input instead.
        auto* label = new QLabel(dialog_.get());
        label->setTextFormat(Qt::PlainText);
        dialog_->setLabel(label);
        dialog_->setMinimumDuration(0);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->setRange(0, 3 * kBarSteps);
        // The window's quit keys belong to the window, which is not the active one now. (Two
        // shortcuts on one key would be ambiguous and neither would fire.)
        if (parent_ != nullptr) {
            QList<QKeySequence> keys{QKeySequence(QKeySequence::Quit)};
            if (!keys.contains(QKeySequence(Qt::CTRL | Qt::Key_Q)))
                keys.append(QKeySequence(Qt::CTRL | Qt::Key_Q));
            for (const QKeySequence& key : keys)
                QObject::connect(new QShortcut(key, dialog_.get()), &QShortcut::activated, parent_,
                                 &QWidget::close);
        }
        guard_ = std::make_unique<RunInputGuard>(dialog_.get());
        dialog_->show();
    }

    const QLocale locale;
    dialog_->setLabelText(QCoreApplication::translate("LongRunMonitor", "Phase %1 of 3, step %2")
                              .arg(progress.phase)
                              .arg(locale.toString(static_cast<qlonglong>(progress.step))));
    dialog_->setValue((progress.phase - 1) * kBarSteps +
                      static_cast<int>(progress.fraction * kBarSteps));
    QCoreApplication::processEvents();
    return !dialog_->wasCanceled();
}
