/*
 * Builds a chart's context menu and carries out what is picked in it. create() turns the list of
 * actions into items that lead, through the event queue, to perform(), which passes the work to
 * the chart, ChartExporter, BackgroundExport or the window's WindowRuns. Saving, exporting and
 * printing first ask for a target, and an empty or refused answer ends them without a message. The
 * choosers and the last folder are kept once for the whole program, so they are shared by the
 * menus of all charts.
 */
#include "ChartMenu.h"

#include "BackgroundExport.h"
#include "ChartExporter.h"
#include "CsvExport.h"
#include "SafeFileWriter.h"
#include "TChart.h"
#include "TLineSeries.h"
#include "WindowRuns.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>

namespace {

// Built on the first call and returned by reference, so that the setter can replace it. While it
// is empty, chooseFileToWrite() falls back to the Qt dialog; the two holders below work alike.
ChartMenu::FileChooser& fileChooser() {
    static ChartMenu::FileChooser chooser;
    return chooser;
}

ChartMenu::OpenChooser& openChooser() {
    static ChartMenu::OpenChooser chooser;
    return chooser;
}

ChartMenu::PrintChooser& printChooser() {
    static ChartMenu::PrintChooser chooser;
    return chooser;
}

// The folder the last file went to, so the next save starts there.
QString& lastFolder() {
    // Empty until a file has been chosen, and not kept between runs of the program; startFolder()
    // copes with both.
    static QString folder;
    return folder;
}

// Takes the first "*.word" of a filter: "PNG image (*.png)" gives "png". A filter such as "*.*"
// has no word after the dot and gives an empty string, with which the dialog adds no suffix.
QString suffixOfFilter(const QString& filter) {
    static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
    const QRegularExpressionMatch match = pattern.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

// On entry *selected is the filter to preselect, on acceptance it becomes the one the user left
// chosen; after a cancel it is unchanged and the result is empty. It must not be null.
QString dialogChoose(QWidget* parent, const QString& title, const QString& proposed,
                     const QStringList& filters, QString* selected) {
    QFileDialog dialog(parent, title, proposed);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(*selected);
    // Set by hand for the first filter, because the connection below is made after that filter was
    // selected and only follows later changes.
    dialog.setDefaultSuffix(suffixOfFilter(*selected));
    // A name typed without a suffix takes the one of the chosen type.
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, &dialog,
        [&dialog](const QString& filter) { dialog.setDefaultSuffix(suffixOfFilter(filter)); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    *selected = dialog.selectedNameFilter();
    return dialog.selectedFiles().constFirst();
}

QString dialogOpen(QWidget* parent, const QString& title, const QString& folder,
                   const QStringList& filters) {
    QFileDialog dialog(parent, title, folder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// The dialog writes the user's choices into the printer passed in, so the caller must print with
// that same object.
bool dialogPrint(QPrinter& printer, QWidget* parent) {
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

// A file name from the chart's caption: characters no file system takes become "_".
QString fileNameFor(const TChart* chart, const QString& suffix) {
    // Path separators are in the set too, so a caption cannot lead into another folder: "Load:
    // A/B" with "png" becomes "Load_ A_B.png".
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    QString name = chart->caption();
    name.replace(unsafe, QStringLiteral("_"));
    name = name.trimmed();
    // Tested after trimming, so that blanks cannot hide either case. An empty caption gives
    // "chart.png"; ".5 mm" gives "chart.5 mm.png" instead of a name with a leading dot, which Unix
    // systems treat as hidden.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QStringLiteral("chart"));
    return name + QLatin1Char('.') + suffix;
}

// Where a file dialog starts: the folder of the last file, else the documents folder, else home.
QString startFolder() {
    QString folder = lastFolder();
    // The remembered folder may have been removed or unmounted since, so it is looked up again
    // each time.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return folder;
}

// Series without points do not count: a chart that has only those is cleared without a question.
bool holdsPoints(const TChart* chart) {
    for (int s = 0; s < chart->seriesCount(); ++s)
        if (chart->series(s)->count() > 0)
            return true;
    return false;
}

} // namespace

// As a child of the chart this object is deleted with it, so chart_ stays valid for as long as
// popup() can be called.
ChartMenu::ChartMenu(TChart* chart) : QObject(chart), chart_(chart) {
    connect(chart, &TChart::menuRequested, this, &ChartMenu::popup);
}

void ChartMenu::popup(const QPoint& globalPos) {
    // popup() returns at once while the menu is still open, so a unique_ptr kept here would delete
    // it too early. The menu deletes itself on closing, or goes with the chart, its parent.
    QMenu* menu = create(chart_).release();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

// The caller owns the menu although the chart is its parent, so it must delete or release it
// before the chart goes. The states of the items are read once, here; a menu kept for later would
// not follow the chart.
std::unique_ptr<QMenu> ChartMenu::create(TChart* chart) {
    auto menu = std::make_unique<QMenu>(chart);
    menu->setObjectName(QStringLiteral("ChartMenu"));
    menu->setTitle(chart->caption());
    menu->setWindowTitle(chart->caption()); // the menu's name to a screen reader
    const bool windowRuns = WindowRuns::of(chart) != nullptr;
    for (const Action action : kActions) {
        if (isWindowAction(action) && !windowRuns)
            continue;
        // Comes after the skip above, so a window without runs gets no separator for a group that
        // is not there.
        if (action == Action::CopyImage || action == Action::Runs || action == Action::ClearChart)
            menu->addSeparator();
        // The queued call below holds the chart and the action but not the menu, which may be
        // deleted by then. With the chart as its receiver, the call is dropped if the chart is
        // deleted first.
        QAction* item = menu->addAction(text(action));
        item->setShortcut(shortcut(action));
        // Keeps the key to the menu that holds the item; the default context would be the whole
        // window.
        item->setShortcutContext(Qt::WidgetShortcut);
        // Lets an item be recognised by its action, whatever language its text is in.
        item->setData(static_cast<int>(action));
        if (action == Action::ResetZoom)
            item->setEnabled(!chart->isAutoRange());
        // Queued: a modal dialog must not open inside the menu's own event handling.
        QObject::connect(
            item, &QAction::triggered, chart, [chart, action] { perform(action, chart); },
            Qt::QueuedConnection);
        if (action == Action::ResetZoom) {
            // How the chart shows, beside its zoom; a setting of the chart, with no key.
            QAction* logarithmic = menu->addAction(logarithmicLoadText());
            logarithmic->setObjectName(QStringLiteral("LogarithmicLoad"));
            logarithmic->setCheckable(true);
            // Set before toggled is connected, so that showing the present state does not set it
            // on the chart again. The same order is kept for the next item.
            logarithmic->setChecked(chart->logarithmicLoad());
            QObject::connect(logarithmic, &QAction::toggled, chart,
                             [chart](bool on) { chart->setLogarithmicLoad(on); });
            QAction* apart = menu->addAction(runsApartText());
            apart->setObjectName(QStringLiteral("RunsApart"));
            apart->setCheckable(true);
            apart->setChecked(chart->runsApart());
            QObject::connect(apart, &QAction::toggled, chart,
                             [chart](bool on) { chart->setRunsApart(on); });
        }
    }
    return menu;
}

QString ChartMenu::logarithmicLoadText() {
    return tr("Logarithmic load axis");
}

QString ChartMenu::runsApartText() {
    return tr("Draw runs separately");
}

// Translated at each call, and also used as the title of the discard question. Without a default
// case a compiler can warn when a new action has no text.
QString ChartMenu::text(Action action) {
    switch (action) {
    case Action::ResetZoom:
        return tr("Reset zoom");
    case Action::CopyImage:
        return tr("Copy image");
    case Action::SaveImage:
        return tr("Save image…");
    case Action::ExportData:
        return tr("Export data…");
    case Action::Print:
        return tr("Print…");
    case Action::Runs:
        return tr("Runs…");
    case Action::ExportRuns:
        return tr("Export runs…");
    case Action::SaveSession:
        return tr("Save session…");
    case Action::OpenSession:
        return tr("Open session…");
    case Action::ClearChart:
        return tr("Clear chart");
    case Action::ClearAll:
        return tr("Clear all charts");
    }
    return {};
}

// The standard keys follow the platform, as Ctrl+S for saving on Windows; the session's key adds
// Shift to that. An empty sequence means that the action has no key.
QKeySequence ChartMenu::shortcut(Action action) {
    switch (action) {
    case Action::ResetZoom:
        return QKeySequence(Qt::CTRL | Qt::Key_0);
    case Action::CopyImage:
        return QKeySequence(QKeySequence::Copy);
    case Action::SaveImage:
        return QKeySequence(QKeySequence::Save);
    case Action::ExportData:
        return QKeySequence(Qt::CTRL | Qt::Key_E);
    case Action::Print:
        return QKeySequence(QKeySequence::Print);
    case Action::Runs:
        return QKeySequence(Qt::Key_F2);
    case Action::ExportRuns:
        return {};
    case Action::SaveSession:
        return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    case Action::OpenSession:
        return QKeySequence(QKeySequence::Open);
    case Action::ClearChart:
        return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete);
    case Action::ClearAll:
        return QKeySequence(QKeySequence::New);
    }
    return {};
}

// These are the actions perform() hands to WindowRuns. A new one has to be added both here and
// there, or it would be offered in windows that cannot carry it out.
bool ChartMenu::isWindowAction(Action action) {
    return action == Action::Runs || action == Action::ExportRuns ||
           action == Action::SaveSession || action == Action::OpenSession;
}

// An empty chooser brings the Qt dialog back; this holds for the other two setters as well.
void ChartMenu::setFileChooser(FileChooser chooser) {
    fileChooser() = std::move(chooser);
}

void ChartMenu::setOpenChooser(OpenChooser chooser) {
    openChooser() = std::move(chooser);
}

void ChartMenu::setPrintChooser(PrintChooser chooser) {
    printChooser() = std::move(chooser);
}

void ChartMenu::perform(Action action, TChart* chart) {
    switch (action) {
    case Action::ResetZoom:
        chart->restoreAutoRange();
        break;
    case Action::CopyImage:
        QApplication::clipboard()->setPixmap(ChartExporter::pixmap(*chart));
        break;
    case Action::SaveImage:
        saveImage(chart);
        break;
    case Action::ExportData:
        exportData(chart);
        break;
    case Action::Print:
        print(chart);
        break;
    case Action::Runs:
    case Action::ExportRuns:
    case Action::SaveSession:
    case Action::OpenSession:
        // Looked up again, because perform() can be called without the menu that leaves these
        // actions out; without runs nothing happens.
        if (WindowRuns* runs = WindowRuns::of(chart)) {
            if (action == Action::Runs)
                runs->showRuns();
            else if (action == Action::ExportRuns)
                runs->exportRuns();
            else if (action == Action::SaveSession)
                runs->saveSession();
            else
                runs->openSession();
        }
        break;
    case Action::ClearChart:
        clear(chart, false);
        break;
    case Action::ClearAll:
        clear(chart, true);
        break;
    }
}

void ChartMenu::clear(TChart* chart, bool all) {
    // findChildren() searches at every depth, so charts nested in panels or splitters of the
    // window are included.
    const QList<TChart*> charts = all ? chart->window()->findChildren<TChart*>() : QList{chart};
    // One chart with points is enough to ask. Empty charts are cleared without a question, and
    // WindowRuns is still told.
    if (std::any_of(charts.begin(), charts.end(), holdsPoints)) {
        const bool discard =
            all ? confirmDiscard(chart->window(), text(Action::ClearAll), tr("Clear all charts?"),
                                 tr("The points of every run are discarded, and the runs are "
                                    "numbered from 1 again."))
                : confirmDiscard(chart->window(), text(Action::ClearChart),
                                 tr("Clear the chart “%1”?").arg(chart->caption()),
                                 tr("Its points are discarded; the other charts keep theirs."));
        if (!discard)
            return;
    }
    for (TChart* each : charts)
        each->clear();
    // Reached only once the charts are empty; a refused question returned before anything changed.
    // Clearing all is reported once for the window, not chart by chart.
    if (WindowRuns* runs = WindowRuns::of(chart)) {
        if (all)
            runs->allChartsCleared();
        else
            runs->chartCleared(*chart);
    }
}

// True only when Discard itself is clicked: Enter starts on Cancel, and Escape or closing the box
// counts as Cancel, so points are not lost by a stray key.
bool ChartMenu::confirmDiscard(QWidget* window, const QString& title, const QString& question,
                               const QString& detail) {
    QMessageBox box(QMessageBox::Question, title, QString(),
                    QMessageBox::Discard | QMessageBox::Cancel, window);
    box.setObjectName(QStringLiteral("DiscardQuestion"));
    box.setTextFormat(Qt::PlainText); // a caption is shown as it stands
    box.setText(question);
    box.setInformativeText(detail);
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == box.button(QMessageBox::Discard);
}

QString ChartMenu::chooseFileToWrite(QWidget* window, const QString& title, const QString& fileName,
                                     const QStringList& filters, QString* selected) {
    const QString proposed = QDir(startFolder()).filePath(fileName);
    const FileChooser& chooser = fileChooser();
    QString file = chooser ? chooser(window, title, proposed, filters, selected)
                           : dialogChoose(window, title, proposed, filters, selected);
    // Remembered as soon as a file is chosen, even if writing it fails later. Reading and writing
    // share the folder, so opening a file also moves the place where the next save starts.
    if (!file.isEmpty())
        lastFolder() = QFileInfo(file).absolutePath();
    return file;
}

QString ChartMenu::chooseFileToRead(QWidget* window, const QString& title,
                                    const QStringList& filters) {
    const OpenChooser& chooser = openChooser();
    QString file = chooser ? chooser(window, title, startFolder(), filters)
                           : dialogOpen(window, title, startFolder(), filters);
    if (!file.isEmpty())
        lastFolder() = QFileInfo(file).absolutePath();
    return file;
}

QString ChartMenu::choose(TChart* chart, const QString& title, const QString& suffix,
                          const QStringList& filters, QString* selected) {
    return chooseFileToWrite(chart->window(), title, fileNameFor(chart, suffix), filters, selected);
}

void ChartMenu::saveImage(TChart* chart) {
    const QStringList filters{tr("PNG image (*.png)"), tr("SVG image (*.svg)"),
                              tr("PDF document (*.pdf)")};
    // The order of the filters must be that of ChartExporter::Format, since the index of the
    // chosen filter is cast to a format below.
    QString selected = filters.front();
    QString file = choose(chart, tr("Save image"), QStringLiteral("png"), filters, &selected);
    if (file.isEmpty())
        return;
    // A known suffix wins over the chosen type: "a.pdf" becomes a PDF even with the PNG filter
    // selected.
    std::optional<ChartExporter::Format> format = ChartExporter::formatOf(file);
    if (!format) {
        // A suffix of another kind: the chosen type decides, and its suffix is added.
        const qsizetype index = std::max<qsizetype>(0, filters.indexOf(selected));
        // With the SVG filter chosen, "plot.v2" has the unknown suffix "v2"; index 1 is Svg, and
        // the file becomes "plot.v2.svg". A filter that is not in the list gives index -1, raised
        // to 0, which is PNG.
        format = static_cast<ChartExporter::Format>(index);
        file += QLatin1Char('.') + ChartExporter::suffix(*format);
    }
    // The picture says which chart it is and which runs made its points.
    ChartExporter::Metadata metadata{chart->caption(), QString()};
    if (const WindowRuns* runs = WindowRuns::of(chart))
        metadata.description = runs->runsShownIn(*chart);
    chart::writeFileSafely(chart->window(), file, [chart, format, metadata](QIODevice& out) {
        return ChartExporter::write(*chart, *format, out, metadata);
    });
}

void ChartMenu::exportData(TChart* chart) {
    const QStringList filters{tr("CSV table (*.csv)")};
    QString selected = filters.front();
    QString file = choose(chart, tr("Export data"), QStringLiteral("csv"), filters, &selected);
    if (file.isEmpty())
        return;
    // Unlike saveImage(), this keeps any suffix that was typed: "data.txt" stays as it is and
    // still receives CSV.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".csv");
    // In a window that keeps its runs, each row names its run and phase.
    const WindowRuns* windowRuns = WindowRuns::of(chart);
    const std::optional<chart::ShownRuns> runs =
        windowRuns != nullptr ? windowRuns->shownRuns(*chart) : std::nullopt;
    // The points as they are now, taken here; the rows are written on a worker thread while the
    // window goes on.
    chart::CsvSnapshot snapshot;
    // A series can hold ten million points, so memory can run out here. The file has not been
    // opened yet, so an earlier one is untouched.
    try {
        snapshot = chart::snapshotCsv(*chart, runs ? &*runs : nullptr);
    } catch (const std::bad_alloc&) {
        chart::showWriteError(
            chart->window(), file,
            QCoreApplication::translate("chart", "there was not enough memory to produce it"));
        return;
    }
    // The result can be ignored: the window owns the running export, and on null start() has
    // already shown the reason.
    chart::BackgroundExport::start(chart->window(), file, std::move(snapshot));
}

void ChartMenu::print(TChart* chart) {
    QPrinter printer;
    printer.setDocName(chart->caption());
    const PrintChooser& chooser = printChooser();
    // A cancelled dialog ends quietly; only a print that was started and failed is reported.
    if (!(chooser ? chooser(printer, chart->window()) : dialogPrint(printer, chart->window())))
        return;
    if (!ChartExporter::print(*chart, printer)) {
        QMessageBox box(QMessageBox::Critical, tr("Cannot print"), QString(), QMessageBox::Ok,
                        chart->window());
        box.setTextFormat(Qt::PlainText); // before the text, so that it is never parsed
        box.setText(tr("The chart “%1” could not be printed.").arg(chart->caption()));
        box.exec();
    }
}
