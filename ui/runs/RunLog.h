// The runs the window made since it started or since all its charts were last cleared, in the
// order they were made, and the runs selected in the Runs window, which a chart that sets those
// runs' points apart reads and follows through selectionChanged(), and the runs whose points are
// hidden (hiddenChanged()); the log itself only keeps them.
#pragma once

#include "RunRecord.h"

#include <QObject>
#include <cstdint>
#include <vector>

class RunLog : public QObject {
    Q_OBJECT
public:
    using Number = std::uint64_t;

    explicit RunLog(QObject* parent = nullptr);

    const std::vector<model::RunRecord>& records() const { return records_; }
    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    // The record of a run by its number, or null.
    const model::RunRecord* find(Number number) const;

    // The number the next run gets: 1 after start-up or a clear, else one past the last run's.
    Number nextNumber() const { return next_; }

    void append(model::RunRecord record);
    // Forgets every run and the selection; the next run is number 1.
    void clear();

    // The runs selected in the Runs window, by number in ascending order; none while that window
    // is closed.
    const std::vector<Number>& selected() const { return selected_; }
    void setSelected(std::vector<Number> runs);

    // The runs whose points the charts do not draw, by number in ascending order.
    const std::vector<Number>& hidden() const { return hidden_; }
    bool isHidden(Number run) const;
    void setHidden(Number run, bool hidden);

signals:
    void appended(int row);
    void cleared();
    void selectionChanged();
    void hiddenChanged();

private:
    std::vector<model::RunRecord> records_;
    Number next_ = 1;
    std::vector<Number> selected_;
    std::vector<Number> hidden_;
};
