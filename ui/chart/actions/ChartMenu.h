// A chart's menu and the actions in it: reset the zoom, show the load axis in decades, copy, save
// or print the picture, export the points, clear this chart or every chart of its window. Files are
// chosen through a chooser that tests can replace, and written only whole (SafeFileWriter).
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
    enum class Action { ResetZoom, CopyImage, SaveImage, ExportData, Print, ClearChart, ClearAll };
    static constexpr Action kActions[] = {Action::ResetZoom,  Action::CopyImage, Action::SaveImage,
                                          Action::ExportData, Action::Print,     Action::ClearChart,
                                          Action::ClearAll};

    // Asks for the name of a file to write: parent, dialog title, proposed file, name filters and
    // the selected one (in and out). An empty result means the user cancelled. The default is
    // the file dialog, which asks before it overwrites a file.
    using FileChooser = std::function<QString(QWidget*, const QString&, const QString&,
                                              const QStringList&, QString*)>;
    // Lets the user set up the printer; false when cancelled. The default is the print dialog.
    using PrintChooser = std::function<bool(QPrinter&, QWidget*)>;

    // Opens the menu when the chart asks for it (a right click); a child of the chart.
    explicit ChartMenu(TChart* chart);

    // The menu as it shows now: Reset zoom is enabled only while the chart is zoomed or scrolled,
    // and "Logarithmic load axis" is checked while the chart's load axis is in decades.
    static std::unique_ptr<QMenu> create(TChart* chart);
    static QString logarithmicLoadText();
    static void perform(Action action, TChart* chart);

    static QString text(Action action);
    // The key of the window-wide shortcut, also shown in the menu.
    static QKeySequence shortcut(Action action);

    // An empty function restores the default.
    static void setFileChooser(FileChooser chooser);
    static void setPrintChooser(PrintChooser chooser);

private:
    static void saveImage(TChart* chart);
    static void exportData(TChart* chart);
    static void print(TChart* chart);
    static QString choose(TChart* chart, const QString& title, const QString& suffix,
                          const QStringList& filters, QString* selected);

    void popup(const QPoint& globalPos);

    TChart* chart_;
};
