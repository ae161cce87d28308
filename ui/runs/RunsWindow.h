// The Runs window: the run log as a sortable table beside the main window, which it does not
// block. While it shows, the runs with a selected cell are the log's selected runs; Ctrl+C (or
// Copy in its context menu) copies the selected cells as tab-separated text, each cell whole.
// Each time it opens, it takes the size that shows every column whole, as far as the screen
// allows; where the screen is smaller, the table scrolls.
#pragma once

#include <QDialog>

class QDialogButtonBox;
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

    // Shown from hidden, the window first takes the size that shows every column whole and every
    // row, as far as the available area of the main window's screen less the window frame
    // allows; many rows take two thirds of that height at most, and scroll.
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Rows the window has room for when it opens, however few runs there are yet.
    static constexpr int kRoomRows = 8;

    void selectionToLog();
    void fitToScreen();
    // The size that shows every column whole and every row, room for kRoomRows at least.
    QSize contentSize() const;
    // The window around a table whose rows take `rowsHeight`, every column whole.
    QSize sizeForRows(int rowsHeight) const;

    RunLog& log_;
    RunTableModel* model_;
    QSortFilterProxyModel* sorted_;
    QTableView* table_;
    QDialogButtonBox* buttons_;
};
