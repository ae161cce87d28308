#include "ChartMenu.h"

#include "ChartExporter.h"
#include "CsvExport.h"
#include "SafeFileWriter.h"
#include "TChart.h"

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

ChartMenu::FileChooser& fileChooser() {
    static ChartMenu::FileChooser chooser;
    return chooser;
}

ChartMenu::PrintChooser& printChooser() {
    static ChartMenu::PrintChooser chooser;
    return chooser;
}

// The folder the last file went to, so the next save starts there.
QString& lastFolder() {
    static QString folder;
    return folder;
}

QString suffixOfFilter(const QString& filter) {
    static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
    const QRegularExpressionMatch match = pattern.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString dialogChoose(QWidget* parent, const QString& title, const QString& proposed,
                     const QStringList& filters, QString* selected) {
    QFileDialog dialog(parent, title, proposed);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(*selected);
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

bool dialogPrint(QPrinter& printer, QWidget* parent) {
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

// A file name from the chart's caption: characters no file system takes become "_".
QString fileNameFor(const TChart* chart, const QString& suffix) {
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    QString name = chart->caption();
    name.replace(unsafe, QStringLiteral("_"));
    name = name.trimmed();
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QStringLiteral("chart"));
    return name + QLatin1Char('.') + suffix;
}

} // namespace

ChartMenu::ChartMenu(TChart* chart) : QObject(chart), chart_(chart) {
    connect(chart, &TChart::menuRequested, this, &ChartMenu::popup);
}

void ChartMenu::popup(const QPoint& globalPos) {
    QMenu* menu = create(chart_).release();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

std::unique_ptr<QMenu> ChartMenu::create(TChart* chart) {
    auto menu = std::make_unique<QMenu>(chart);
    menu->setObjectName(QStringLiteral("ChartMenu"));
    menu->setTitle(chart->caption());
    menu->setWindowTitle(chart->caption()); // the menu's name to a screen reader
    for (const Action action : kActions) {
        if (action == Action::CopyImage || action == Action::ClearChart)
            menu->addSeparator();
        QAction* item = menu->addAction(text(action));
        item->setShortcut(shortcut(action));
        item->setShortcutContext(Qt::WidgetShortcut);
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
            logarithmic->setChecked(chart->logarithmicLoad());
            QObject::connect(logarithmic, &QAction::toggled, chart,
                             [chart](bool on) { chart->setLogarithmicLoad(on); });
        }
    }
    return menu;
}

QString ChartMenu::logarithmicLoadText() {
    return tr("Logarithmic load axis");
}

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
    case Action::ClearChart:
        return tr("Clear chart");
    case Action::ClearAll:
        return tr("Clear all charts");
    }
    return {};
}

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
    case Action::ClearChart:
        return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete);
    case Action::ClearAll:
        return QKeySequence(QKeySequence::New);
    }
    return {};
}

void ChartMenu::setFileChooser(FileChooser chooser) {
    fileChooser() = std::move(chooser);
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
    case Action::ClearChart:
        chart->clear();
        break;
    case Action::ClearAll:
        for (TChart* each : chart->window()->findChildren<TChart*>())
            each->clear();
        break;
    }
}

QString ChartMenu::choose(TChart* chart, const QString& title, const QString& suffix,
                          const QStringList& filters, QString* selected) {
    QString folder = lastFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    const QString proposed = QDir(folder).filePath(fileNameFor(chart, suffix));
    const FileChooser& chooser = fileChooser();
    QString file = chooser ? chooser(chart->window(), title, proposed, filters, selected)
                           : dialogChoose(chart->window(), title, proposed, filters, selected);
    if (!file.isEmpty())
        lastFolder() = QFileInfo(file).absolutePath();
    return file;
}

void ChartMenu::saveImage(TChart* chart) {
    const QStringList filters{tr("PNG image (*.png)"), tr("SVG image (*.svg)"),
                              tr("PDF document (*.pdf)")};
    QString selected = filters.front();
    QString file = choose(chart, tr("Save image"), QStringLiteral("png"), filters, &selected);
    if (file.isEmpty())
        return;
    std::optional<ChartExporter::Format> format = ChartExporter::formatOf(file);
    if (!format) {
        // A suffix of another kind: the chosen type decides, and its suffix is added.
        const qsizetype index = std::max<qsizetype>(0, filters.indexOf(selected));
        format = static_cast<ChartExporter::Format>(index);
        file += QLatin1Char('.') + ChartExporter::suffix(*format);
    }
    chart::writeFileSafely(chart->window(), file, [chart, format](QIODevice& out) {
        return ChartExporter::write(*chart, *format, out);
    });
}

void ChartMenu::exportData(TChart* chart) {
    const QStringList filters{tr("CSV table (*.csv)")};
    QString selected = filters.front();
    QString file = choose(chart, tr("Export data"), QStringLiteral("csv"), filters, &selected);
    if (file.isEmpty())
        return;
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".csv");
    chart::writeFileSafely(chart->window(), file,
                           [chart](QIODevice& out) { return chart::writeCsv(*chart, out); });
}

void ChartMenu::print(TChart* chart) {
    QPrinter printer;
    printer.setDocName(chart->caption());
    const PrintChooser& chooser = printChooser();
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
