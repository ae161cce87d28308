// The progress hook a run from the window gets: quiet for short runs; once a run has taken longer
// than the delay it shows a progress dialog with Cancel and keeps the window painted. Input to the
// other windows is dropped meanwhile, as a modal dialog would, except for a request to close.
#pragma once

#include "RunInputGuard.h"
#include "RunProgress.h"

#include <QElapsedTimer>
#include <QProgressDialog>
#include <memory>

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
    std::unique_ptr<QProgressDialog> dialog_; // a child of parent_, owned here for the run only
    std::unique_ptr<RunInputGuard> guard_;    // declared after the dialog it refers to
};
