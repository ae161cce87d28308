/*
 * Presents the run log to item views without copying it: rows_ counts the rows the views have been
 * told of, and cells are read straight from the log's records. The log's signals drive the views:
 * an append becomes a row insertion, a clear a model reset, and a change of hidden runs a refresh
 * of the check boxes. A tick made in a view goes to the log and comes back as hiddenChanged(), so
 * no check state is kept here.
 */
#include "RunTableModel.h"

#include "ConversionError.h"
#include "RunLog.h"
#include "RunText.h"
#include "StrToInt.h"

#include <QLocale>

namespace {

// The row is not checked here: data() and setData() compare it with rows_ first, and a caller of
// runAt() must pass a row that exists.
const model::RunRecord& recordAt(const RunLog& log, int row) {
    return log.records()[static_cast<std::size_t>(row)];
}

// A text that converts sorts by its value, before every text that does not, which sort as text.
QString textSortKey(const std::string& text) {
    try {
        // The offset makes the lowest 32-bit value 0, and padding to ten digits makes string order
        // match numeric order: -5 gives "02147483643" and 10 gives "02147483658".
        const qint64 biased = static_cast<qint64>(model::strToInt(text)) + 2147483648LL;
        return QStringLiteral("0") + QString::number(biased).rightJustified(10, QLatin1Char('0'));
    } catch (const model::ConversionError&) {
        // The leading "1" puts these keys after all converted ones, which start with "0".
        return QStringLiteral("1") + run_text::shown(text);
    }
}

} // namespace

RunTableModel::RunTableModel(RunLog& log, QObject* parent)
    : QAbstractTableModel(parent), log_(log), rows_(static_cast<int>(log.size())) {
    connect(&log_, &RunLog::appended, this, &RunTableModel::appended);
    // The signal does not say which run changed, so the whole Run column is refreshed, for the
    // check state alone. Without rows there is no valid last index to announce.
    connect(&log_, &RunLog::hiddenChanged, this, [this] {
        if (rows_ > 0)
            emit dataChanged(index(0, Run), index(rows_ - 1, Run), {Qt::CheckStateRole});
    });
    // The log emits cleared() ahead of hiddenChanged(), so the handler above then finds rows_ at 0
    // and announces nothing.
    connect(&log_, &RunLog::cleared, this, [this] {
        beginResetModel();
        rows_ = 0;
        endResetModel();
    });
}

int RunTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int RunTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

quint64 RunTableModel::runAt(int row) const {
    return recordAt(log_, row).number;
}

QVariant RunTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_)
        return {};
    const model::RunRecord& record = recordAt(log_, index.row());
    const int column = index.column();
    if (column >= N && column <= T) {
        // The five text columns follow the order of the record's texts: column D is 3 and N is 1,
        // so D reads texts[2].
        const std::string& text = record.texts[static_cast<std::size_t>(column - N)];
        switch (role) {
        case Qt::DisplayRole:
            return run_text::shown(text);
        case Qt::ToolTipRole:
            return run_text::shown(text, 10 * run_text::kShownChars);
        case Qt::EditRole:
            return QString::fromStdString(text);
        case kSortRole:
            return textSortKey(text);
        default:
            return {};
        }
    }
    if (column == Outcome) {
        switch (role) {
        case Qt::DisplayRole:
        case kSortRole:
            return run_text::outcome(record);
        case Qt::ToolTipRole:
            return run_text::outcomeInFull(record);
        case Qt::EditRole:
            // The whole message, as the error box showed it.
            if (record.outcome == model::RunOutcome::Error)
                return QString::fromStdString(record.message);
            if (record.outcome == model::RunOutcome::Budget && !record.message.empty())
                return run_text::outcome(record) + QStringLiteral(": ") +
                       QString::fromStdString(record.message);
            return run_text::outcome(record);
        default:
            return {};
        }
    }
    // What remains is the run's number or a count of points: SuspendedPoints is 8 and
    // SolublePoints 7, so it reads points[1].
    const quint64 number = column == Run
                               ? record.number
                               : record.points[static_cast<std::size_t>(column - SolublePoints)];
    if (column == Run && role == Qt::CheckStateRole)
        return log_.isHidden(record.number) ? Qt::Unchecked : Qt::Checked;
    switch (role) {
    case Qt::DisplayRole:
        // Counts are grouped as the locale does it, while a run's number stays plain digits. The
        // edit and sort roles give the bare number, so copies carry no separators and sorting is
        // numeric.
        return column == Run ? QString::number(number) : QLocale().toString(number);
    case Qt::EditRole:
    case kSortRole:
        return number;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return {};
    }
}

Qt::ItemFlags RunTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    return index.column() == Run ? flags | Qt::ItemIsUserCheckable : flags;
}

bool RunTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= rows_ || index.column() != Run ||
        role != Qt::CheckStateRole)
        return false;
    const auto state = static_cast<Qt::CheckState>(value.toInt());
    // The log ignores a state it already has; otherwise its hiddenChanged() makes the views redraw
    // the box, so no dataChanged() is needed here.
    log_.setHidden(recordAt(log_, index.row()).number, state == Qt::Unchecked);
    return true;
}

QVariant RunTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Run:
        return tr("Run");
    case N:
        return QStringLiteral("N");
    case C:
        return QStringLiteral("C");
    case D:
        return QStringLiteral("D");
    case Ph:
        return QStringLiteral("ph");
    case T:
        return QStringLiteral("t");
    case Outcome:
        return tr("Outcome");
    case SolublePoints:
        return tr("Soluble points");
    case SuspendedPoints:
        return tr("Suspended points");
    case TotalPoints:
        return tr("Total points");
    default:
        return {};
    }
}

void RunTableModel::appended(int row) {
    // A row already counted, by the constructor or an earlier call, must not be inserted twice.
    if (row < rows_)
        return;
    // The range starts at rows_, so rows not yet announced come along: with rows_ at 3, row 4
    // inserts rows 3 to 4 and the count becomes 5.
    beginInsertRows({}, rows_, row);
    rows_ = row + 1;
    endInsertRows();
}
