#include "WindowShortcuts.h"

#include "TChart.h"

#include <QCursor>
#include <QMenu>
#include <QMessageBox>
#include <QShortcut>
#include <QWidget>
#include <memory>

WindowShortcuts::WindowShortcuts(QWidget* window) : QObject(window), window_(window) {
    const auto add = [this](const QKeySequence& key, auto handler) {
        auto* shortcut = new QShortcut(key, window_);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, handler);
    };
    for (const ChartMenu::Action action : ChartMenu::kActions)
        add(ChartMenu::shortcut(action), [this, action] { trigger(action); });
    add(menuKey(), &WindowShortcuts::openChartMenu);
    add(QKeySequence(Qt::SHIFT | Qt::Key_F10), &WindowShortcuts::openChartMenu);
    add(QKeySequence(QKeySequence::Quit), [this] { window_->close(); });
    // Not every platform maps a key to Quit; Ctrl+Q is what a user of this desktop tries.
    if (QKeySequence(QKeySequence::Quit) != QKeySequence(Qt::CTRL | Qt::Key_Q))
        add(QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { window_->close(); });
    add(QKeySequence(QKeySequence::HelpContents), &WindowShortcuts::showHelp);
}

TChart* WindowShortcuts::chartUnderMouse() const {
    const QPoint cursor = QCursor::pos();
    for (TChart* chart : ChartMenu::chartsOf(window_))
        if (chart->isVisible() && chart->rect().contains(chart->mapFromGlobal(cursor)))
            return chart;
    return nullptr;
}

void WindowShortcuts::trigger(ChartMenu::Action action) {
    if (TChart* chart = chartUnderMouse()) {
        ChartMenu::perform(action, chart);
    } else if (action == ChartMenu::Action::ClearAll) {
        const QList<TChart*> charts = ChartMenu::chartsOf(window_);
        if (!charts.isEmpty())
            ChartMenu::perform(action, charts.front());
    } else {
        chooseChart([action](TChart* chart) { ChartMenu::perform(action, chart); });
    }
}

void WindowShortcuts::openChartMenu() {
    const auto open = [this](TChart* chart) {
        QMenu* menu = ChartMenu::create(chart).release();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(menuPosition());
    };
    if (TChart* chart = chartUnderMouse())
        open(chart);
    else
        chooseChart(open);
}

void WindowShortcuts::chooseChart(const std::function<void(TChart*)>& then) {
    auto* menu = new QMenu(window_);
    menu->setObjectName(QStringLiteral("ChartChooser"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (TChart* chart : ChartMenu::chartsOf(window_)) {
        QAction* item = menu->addAction(chart->caption());
        // Queued: what follows may open a dialog or another menu, not from inside this one.
        connect(
            item, &QAction::triggered, chart, [chart, then] { then(chart); }, Qt::QueuedConnection);
    }
    menu->popup(menuPosition());
}

QPoint WindowShortcuts::menuPosition() const {
    const QPoint cursor = QCursor::pos();
    if (window_->rect().contains(window_->mapFromGlobal(cursor)))
        return cursor;
    return window_->mapToGlobal(window_->rect().center());
}

QString WindowShortcuts::helpText() {
    QString keys;
    for (const ChartMenu::Action action : ChartMenu::kActions)
        keys += tr("%1\t%2\n")
                    .arg(ChartMenu::shortcut(action).toString(QKeySequence::NativeText),
                         QString(ChartMenu::text(action)).remove(QStringLiteral("…")));
    return tr("Keys (they act on the chart under the mouse, or ask which chart):\n"
              "%1"
              "%2\tthe chart's menu\n"
              "%3\tquit\n"
              "%4\tthis help\n"
              "\n"
              "Mouse on a chart:\n"
              "left drag down and right\tzoom into the rectangle\n"
              "left drag up or left\tshow everything again\n"
              "right drag\tscroll\n"
              "wheel\tzoom around the mouse\n"
              "double click\tshow everything again\n"
              "right click\tthe chart's menu")
        .arg(keys, menuKey().toString(QKeySequence::NativeText),
             QKeySequence(Qt::CTRL | Qt::Key_Q).toString(QKeySequence::NativeText),
             QKeySequence(QKeySequence::HelpContents).toString(QKeySequence::NativeText));
}

void WindowShortcuts::showHelp() {
    auto* box = new QMessageBox(QMessageBox::Information, tr("Keys and mouse"), helpText(),
                                QMessageBox::Ok, window_);
    box->setObjectName(QStringLiteral("HelpBox"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
