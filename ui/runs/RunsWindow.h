// The Runs window: the run log as a sortable table beside the main window, which it does not
// block. While it shows, the runs with a selected cell are the log's selected runs; Ctrl+C (or
// Copy in its context menu) copies the selected cells as tab-separated text, each cell whole.
#pragma once

#include <QDialog>

class QSortFilterProxyModel;
class QTableView;
class RunLog;
class RunTableModel;

class RunsWindow : public QDialog {
    Q_OBJECT
public:
    // A window of its own, child of `parent`, which it follows to the end.
    RunsWindow(RunLog& log, QWidget* parent);

    QTableView* table() const { return table_; }
    RunTableModel* model() const { return model_; }

    // The selected cells in the order they show: a line per row, cells apart by tabs, a cell
    // that holds a tab, a line break or a double quote in double quotes (quotes doubled), as
    // spreadsheets read it; a cell in the selection's span that is not selected is empty.
    QString selectedText() const;
    void copy();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void selectionToLog();

    RunLog& log_;
    RunTableModel* model_;
    QSortFilterProxyModel* sorted_;
    QTableView* table_;
};
