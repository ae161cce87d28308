// A CSV export written on a worker thread from a snapshot of the points, while the window goes
// on (runs, clearing). After a moment a progress dialog offers Cancel, which leaves any earlier
// file as it was. The file is written through SafeFileWriter: whole, or not at all. A window that
// closes while its exports are written asks first whether to wait for them or cancel them.
#pragma once

#include "CsvExport.h"
#include "SafeFileWriter.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <memory>

class QProgressDialog;
class QThread;
class QWidget;

namespace chart {

class BackgroundExport : public QObject {
    Q_OBJECT
public:
    // Opens the file and starts writing the snapshot; a child of the window, gone once the file
    // is in place, has failed (a box over the window says why) or was cancelled. Null when the
    // file could not even be opened (a box has said so).
    static BackgroundExport* start(QWidget* window, const QString& fileName, CsvSnapshot snapshot);

    // Stops the worker; the earlier file stays as it was and no temporary file is left.
    ~BackgroundExport() override;

    // Whether any export of this window is being written.
    static bool busy(const QWidget* window);
    // For the window's close: true when it may close now. While exports are written it asks
    // whether to wait for them or cancel them; after Cancel they are cancelled and it may close;
    // after Wait it may not, and the window is closed again once they are all written.
    static bool mayClose(QWidget* window);
    // Cancels them without asking, as when the program is told to end.
    static void cancelAll(QWidget* window);

    // How long an export goes on before its progress dialog shows; 500 ms unless set.
    static void setProgressDelay(int ms);

    QString fileName() const { return writer_.fileName(); }
    // As the progress dialog's Cancel: the worker stops at its next block.
    void cancel();

private:
    BackgroundExport(QWidget* window, const QString& fileName, CsvSnapshot snapshot);
    void work();
    void showProgress();
    void updateProgress();
    void end();
    static QList<BackgroundExport*> exportsOf(const QWidget* window);

    QWidget* window_;
    SafeFileWriter writer_;
    CsvSnapshot snapshot_;
    CsvProgress progress_;
    // Set by the worker, read once it has ended.
    bool written_ = false;
    QString failure_;
    std::unique_ptr<QThread> thread_;
    QTimer progressTimer_;
    QPointer<QProgressDialog> dialog_;
    bool closeWhenDone_ = false;
    bool ended_ = false;
};

} // namespace chart
