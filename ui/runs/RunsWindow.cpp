#include "RunsWindow.h"

#include "RunLog.h"
#include "RunTableModel.h"
#include "WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <set>

namespace {

QString tsvCell(QString text) {
    if (!text.contains(QLatin1Char('\t')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('"')))
        return text;
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Rows measured for a column's width: enough to fit what shows, few enough to stay quick.
constexpr int kMeasuredRows = 200;

} // namespace

RunsWindow::RunsWindow(RunLog& log, QWidget* parent)
    : QDialog(parent), log_(log), model_(new RunTableModel(log, this)),
      sorted_(new QSortFilterProxyModel(this)), table_(new QTableView(this)),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Close, this)) {
    setObjectName(QStringLiteral("RunsWindow"));
    setWindowTitle(tr("Runs"));
    setModal(false);
    setSizeGripEnabled(true);

    sorted_->setSourceModel(model_);
    sorted_->setSortRole(RunTableModel::kSortRole);
    table_->setObjectName(QStringLiteral("RunTable"));
    table_->setAccessibleName(tr("Runs"));
    table_->setModel(sorted_);
    table_->setSortingEnabled(true);
    table_->sortByColumn(RunTableModel::Run, Qt::AscendingOrder);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setSelectionBehavior(QAbstractItemView::SelectItems);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the button, as in any dialog; the arrows move between cells.
    table_->setTabKeyNavigation(false);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setResizeContentsPrecision(kMeasuredRows);
    table_->installEventFilter(this);

    auto* copyAction = new QAction(tr("Copy"), table_);
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setShortcutContext(Qt::WidgetShortcut);
    connect(copyAction, &QAction::triggered, this, &RunsWindow::copy);
    auto* selectAll = new QAction(tr("Select all"), table_);
    selectAll->setShortcut(QKeySequence::SelectAll);
    selectAll->setShortcutContext(Qt::WidgetShortcut);
    connect(selectAll, &QAction::triggered, table_, &QTableView::selectAll);
    table_->addActions({copyAction, selectAll});
    table_->setContextMenuPolicy(Qt::ActionsContextMenu);

    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addWidget(buttons_);

    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &RunsWindow::selectionToLog);
    // New rows widen the columns to what they show.
    connect(model_, &QAbstractItemModel::rowsInserted, table_,
            &QTableView::resizeColumnsToContents);
    connect(model_, &QAbstractItemModel::modelReset, table_, &QTableView::resizeColumnsToContents);
    table_->resizeColumnsToContents();
}

QSize RunsWindow::contentSize() const {
    const QHeaderView* rows = table_->verticalHeader();
    return sizeForRows(std::max(rows->length(), kRoomRows * rows->defaultSectionSize()));
}

QSize RunsWindow::sizeForRows(int rowsHeight) const {
    const int frame = 2 * table_->frameWidth();
    const QHeaderView* columns = table_->horizontalHeader();
    const QSize table(columns->length() + frame, columns->sizeHint().height() + rowsHeight + frame);
    // Around the table as the window's layout puts it: the table above the buttons.
    const QSize buttons = buttons_->sizeHint();
    return QSize(std::max(table.width(), buttons.width()),
                 table.height() + layout()->spacing() + buttons.height())
        .grownBy(layout()->contentsMargins());
}

void RunsWindow::setVisible(bool visible) {
    if (visible && !isVisible())
        fitToScreen();
    QDialog::setVisible(visible);
}

void RunsWindow::fitToScreen() {
    ensurePolished();
    table_->resizeColumnsToContents();
    // The window opens over the main window, on its screen. Its own frame is not known before the
    // window manager has framed it; the main window's, from the same window manager, is.
    const QWidget* main = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    const QScreen* screen = main != nullptr ? main->screen() : this->screen();
    QMargins frame;
    if (main != nullptr && main->isVisible()) {
        const QRect outer = main->frameGeometry();
        const QRect inner = main->geometry();
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    }
    const QRect available = screen->availableGeometry();
    const QSize room = available.size().shrunkBy(frame);
    QSize wanted = contentSize();
    // Many rows take two thirds of the screen's height at most, as Qt sizes a window to what it
    // holds, and room for kRoomRows at least; the rest scroll, their scroll bar beside the
    // columns.
    const int rowsRoom =
        std::max(room.height() * 2 / 3,
                 sizeForRows(kRoomRows * table_->verticalHeader()->defaultSectionSize()).height());
    if (wanted.height() > std::min(rowsRoom, room.height())) {
        wanted.setHeight(rowsRoom);
        wanted.rwidth() += table_->verticalScrollBar()->sizeHint().width();
    }
    resize(wanted.boundedTo(room));
    // Centred over the main window, as a dialog opens, but moved so that it shows whole: the
    // dialog's own placement leaves the frame's right and bottom edges out of its account.
    QRect outer(QPoint(), size().grownBy(frame));
    outer.moveCenter(main != nullptr ? main->frameGeometry().center() : available.center());
    move(WindowPlacement::place(outer, available).topLeft());
}

QString RunsWindow::selectedText() const {
    const QModelIndexList cells = table_->selectionModel()->selectedIndexes();
    if (cells.isEmpty())
        return {};
    const QHeaderView* header = table_->horizontalHeader();
    std::set<int> columns; // in the order they show
    std::map<int, std::map<int, QString>> rows;
    for (const QModelIndex& cell : cells) {
        const int column = header->visualIndex(cell.column());
        columns.insert(column);
        rows[cell.row()][column] = cell.data(Qt::EditRole).toString();
    }
    QStringList lines;
    for (const auto& [row, texts] : rows) {
        QStringList fields;
        for (const int column : columns) {
            const auto text = texts.find(column);
            fields << (text != texts.end() ? tsvCell(text->second) : QString());
        }
        lines << fields.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void RunsWindow::copy() {
    const QString text = selectedText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void RunsWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    selectionToLog();
}

void RunsWindow::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // A selection no one can see highlights nothing.
    log_.setSelected({});
}

bool RunsWindow::eventFilter(QObject* watched, QEvent* event) {
    // The view's own Copy takes only the current cell's text.
    if (watched == table_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        copy();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void RunsWindow::selectionToLog() {
    if (!isVisible())
        return;
    std::vector<RunLog::Number> runs;
    for (const QModelIndex& cell : table_->selectionModel()->selectedIndexes())
        runs.push_back(model_->runAt(sorted_->mapToSource(cell).row()));
    log_.setSelected(std::move(runs));
}
