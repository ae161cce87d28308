/*
 * Keeps the runs in a vector that grows at its end, and the selected and hidden run numbers as
 * sorted vectors without duplicates, so that lookups can be binary searches. A change is made
 * first and signalled afterwards, so a slot reads the new state.
 */
#include "RunLog.h"

#include <algorithm>

RunLog::RunLog(QObject* parent) : QObject(parent) {}

const model::RunRecord* RunLog::find(Number number) const {
    // Numbers ascend through the log.
    const auto at = std::lower_bound(
        records_.begin(), records_.end(), number,
        [](const model::RunRecord& record, Number n) { return record.number < n; });
    // The pointer goes into the vector, so it must not be kept across an append() or clear().
    return at != records_.end() && at->number == number ? &*at : nullptr;
}

void RunLog::append(model::RunRecord record) {
    // Numbers may skip ahead: with next_ at 4, appending run 7 makes it 8.
    next_ = std::max(next_, record.number + 1);
    records_.push_back(std::move(record));
    emit appended(static_cast<int>(records_.size() - 1));
}

void RunLog::clear() {
    records_.clear();
    records_.shrink_to_fit();
    next_ = 1;
    // Noted before the lists are emptied, so that only a list that held something is announced as
    // changed.
    const bool hadSelection = !selected_.empty();
    const bool hadHidden = !hidden_.empty();
    selected_.clear();
    hidden_.clear();
    emit cleared();
    if (hadSelection)
        emit selectionChanged();
    if (hadHidden)
        emit hiddenChanged();
}

void RunLog::setSelected(std::vector<Number> runs) {
    std::sort(runs.begin(), runs.end());
    runs.erase(std::unique(runs.begin(), runs.end()), runs.end());
    if (runs == selected_)
        return;
    selected_ = std::move(runs);
    emit selectionChanged();
}

bool RunLog::isHidden(Number run) const {
    return std::binary_search(hidden_.begin(), hidden_.end(), run);
}

void RunLog::setHidden(Number run, bool hidden) {
    const auto at = std::lower_bound(hidden_.begin(), hidden_.end(), run);
    const bool was = at != hidden_.end() && *at == run;
    if (was == hidden)
        return;
    if (hidden)
        hidden_.insert(at, run);
    else
        hidden_.erase(at);
    emit hiddenChanged();
}
