// The progress hook a run from the window gets: quiet for short runs; once a run has taken longer
// than the delay it shows a modal progress dialog with Cancel and keeps the window painted.
#pragma once

#include "RunProgress.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>

class QWidget;

class LongRunMonitor {
public:
    static constexpr int kDefaultDelayMs = 500;

    explicit LongRunMonitor(QWidget* parent, int delayMs = kDefaultDelayMs);
    ~LongRunMonitor();
    LongRunMonitor(const LongRunMonitor&) = delete;
    LongRunMonitor& operator=(const LongRunMonitor&) = delete;

    // Returns false once the user has asked to cancel.
    bool operator()(const model::RunProgress& progress);

private:
    QWidget* parent_;
    int delayMs_;
    QElapsedTimer clock_;
    qint64 nextEventsAt_;
    QPointer<QProgressDialog> dialog_;
};
