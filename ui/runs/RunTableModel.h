// The run log as a table for item views: a row per run in the log's order, the columns Run, N, C,
// D, ph, t, Outcome and the points per phase. Texts show as run_text::shown() gives them; the edit
// role holds each cell whole, as a copy takes it, and kSortRole the order a sort puts them in.
#pragma once

#include <QAbstractTableModel>

class RunLog;

class RunTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Run, N, C, D, Ph, T, Outcome, SolublePoints, SuspendedPoints, TotalPoints };
    static constexpr int kColumns = TotalPoints + 1;
    // Numbers sort as numbers: texts that convert before those that do not, each in order.
    static constexpr int kSortRole = Qt::UserRole;

    explicit RunTableModel(RunLog& log, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The Run column's check box shows the run's points in the charts (checked) or hides them.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The run a row shows.
    quint64 runAt(int row) const;

private:
    void appended(int row);

    RunLog& log_;
    // Rows the views know of: a run appended to the log is announced before it is counted.
    int rows_ = 0;
};
