// A chart's menu and the actions in it: reset the zoom, show the load axis in decades, copy, save
// or print the picture, export the points, clear this chart or every chart of its window (asking
// first while there are points to lose), and, in a window that keeps its runs (WindowRuns), the
// Runs window, the run table and sessions. Files are chosen through choosers that tests can
// replace, and written only whole (SafeFileWriter).
#pragma once

#include <QKeySequence>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QMenu;
class QPrinter;
class QWidget;
class TChart;

class ChartMenu : public QObject {
    Q_OBJECT
public:
    enum class Action {
        ResetZoom,
        CopyImage,
        SaveImage,
        ExportData,
        Print,
        Runs,
        ExportRuns,
        SaveSession,
        OpenSession,
        ClearChart,
        ClearAll
    };
    // In the menu's order.
    static constexpr Action kActions[] = {
        Action::ResetZoom,   Action::CopyImage,  Action::SaveImage,  Action::ExportData,
        Action::Print,       Action::Runs,       Action::ExportRuns, Action::SaveSession,
        Action::OpenSession, Action::ClearChart, Action::ClearAll};

    // Asks for the name of a file to write: parent, dialog title, proposed file, name filters and
    // the selected one (in and out). An empty result means the user cancelled. The default is
    // the file dialog, which asks before it overwrites a file.
    using FileChooser = std::function<QString(QWidget*, const QString&, const QString&,
                                              const QStringList&, QString*)>;
    // Asks for a file to read: parent, dialog title, folder to start in, name filters. An empty
    // result means the user cancelled. The default is the file dialog.
    using OpenChooser =
        std::function<QString(QWidget*, const QString&, const QString&, const QStringList&)>;
    // Lets the user set up the printer; false when cancelled. The default is the print dialog.
    using PrintChooser = std::function<bool(QPrinter&, QWidget*)>;

    // Opens the menu when the chart asks for it (a right click); a child of the chart.
    explicit ChartMenu(TChart* chart);

    // The menu as it shows now: Reset zoom is enabled only while the chart is zoomed or scrolled,
    // "Logarithmic load axis" is checked while the chart's load axis is in decades, and "Draw runs
    // separately" while the chart draws each run as a curve of its own.
    static std::unique_ptr<QMenu> create(TChart* chart);
    static QString logarithmicLoadText();
    static QString runsApartText();
    static void perform(Action action, TChart* chart);

    static QString text(Action action);
    // The key of the window-wide shortcut, also shown in the menu; none for Export runs.
    static QKeySequence shortcut(Action action);
    // Whether the action is about the window's runs rather than the chart it is chosen on; those
    // are in the menu only where the window keeps its runs.
    static bool isWindowAction(Action action);

    // An empty function restores the default.
    static void setFileChooser(FileChooser chooser);
    static void setOpenChooser(OpenChooser chooser);
    static void setPrintChooser(PrintChooser chooser);

    // A file to write, proposed as `fileName` in the folder the last file went to (or the
    // documents folder), through the file chooser; empty when cancelled.
    static QString chooseFileToWrite(QWidget* window, const QString& title, const QString& fileName,
                                     const QStringList& filters, QString* selected);
    // A file to read, starting in the folder the last file came from, through the open chooser.
    static QString chooseFileToRead(QWidget* window, const QString& title,
                                    const QStringList& filters);

    // Asks, with Discard and Cancel (Cancel the default, and the answer of Escape), whether the
    // points may go; true for Discard.
    static bool confirmDiscard(QWidget* window, const QString& title, const QString& question,
                               const QString& detail);

private:
    static void saveImage(TChart* chart);
    static void exportData(TChart* chart);
    static void print(TChart* chart);
    static void clear(TChart* chart, bool all);
    static QString choose(TChart* chart, const QString& title, const QString& suffix,
                          const QStringList& filters, QString* selected);

    void popup(const QPoint& globalPos);

    TChart* chart_;
};
