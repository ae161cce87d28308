/*
 * Binds key sequences to handlers once, in the constructor; everything after that starts from a
 * shortcut's activation. trigger() and openChartMenu() pick their chart at that moment: the one
 * under the pointer if there is one, otherwise the first by name or the one chosen in
 * chooseChart()'s menu, depending on the action. The charts are looked up again on each use, so
 * the object keeps no list that could go stale. Menus and the help box open without blocking and
 * delete themselves when closed.
 */
#include "WindowShortcuts.h"

#include "TChart.h"

#include <QCursor>
#include <QMenu>
#include <QMessageBox>
#include <QShortcut>
#include <QWidget>
#include <algorithm>
#include <memory>

WindowShortcuts::WindowShortcuts(QWidget* window) : QObject(window), window_(window) {
    // The window owns each shortcut, while the connection's context is this object, so no handler
    // runs once it is gone. The generic parameter takes lambdas and member function pointers
    // alike.
    const auto add = [this](const QKeySequence& key, auto handler) {
        auto* shortcut = new QShortcut(key, window_);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, handler);
    };
    for (const ChartMenu::Action action : ChartMenu::kActions)
        if (!ChartMenu::shortcut(action).isEmpty())
            add(ChartMenu::shortcut(action), [this, action] { trigger(action); });
    add(menuKey(), &WindowShortcuts::openChartMenu);
    add(QKeySequence(Qt::SHIFT | Qt::Key_F10), &WindowShortcuts::openChartMenu);
    // Two shortcuts on one key would be ambiguous, and Qt then emits activatedAmbiguously() in
    // place of activated(); hence Ctrl+Q is added below only where Quit is not already that key.
    add(QKeySequence(QKeySequence::Quit), [this] { window_->close(); });
    // Not every platform maps a key to Quit; Ctrl+Q is what a user of this desktop tries.
    if (QKeySequence(QKeySequence::Quit) != QKeySequence(Qt::CTRL | Qt::Key_Q))
        add(QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { window_->close(); });
    add(QKeySequence(QKeySequence::HelpContents), &WindowShortcuts::showHelp);
}

QList<TChart*> WindowShortcuts::chartsOf(QWidget* window) {
    QList<TChart*> charts = window->findChildren<TChart*>();
    // trigger() takes the front of this list, so the order must not depend on how the widgets were
    // created. Names compare as text: "Chart10" would sort before "Chart2".
    std::sort(charts.begin(), charts.end(),
              [](const TChart* a, const TChart* b) { return a->objectName() < b->objectName(); });
    return charts;
}

TChart* WindowShortcuts::chartUnderMouse() const {
    const QPoint cursor = QCursor::pos();
    // The part of a chart that shows: the rest may lie under a scroll bar or past the window.
    for (TChart* chart : chartsOf(window_))
        if (chart->isVisible() && chart->visibleRegion().contains(chart->mapFromGlobal(cursor)))
            return chart;
    return nullptr;
}

// The order of the tests matters. A window action ignores the pointer; ClearAll goes to the chart
// under it and, failing that, to the first by name without asking; the other actions ask. A window
// without charts makes the first two do nothing.
void WindowShortcuts::trigger(ChartMenu::Action action) {
    if (ChartMenu::isWindowAction(action)) {
        // About the window's runs: any chart of the window leads to them.
        const QList<TChart*> charts = chartsOf(window_);
        if (!charts.isEmpty())
            ChartMenu::perform(action, charts.front());
    } else if (TChart* chart = chartUnderMouse()) {
        ChartMenu::perform(action, chart);
    } else if (action == ChartMenu::Action::ClearAll) {
        const QList<TChart*> charts = chartsOf(window_);
        if (!charts.isEmpty())
            ChartMenu::perform(action, charts.front());
    } else {
        // The ellipsis goes because the text becomes part of a heading: "Save…" would read "Save:
        // which chart?".
        chooseChart(QString(ChartMenu::text(action)).remove(QStringLiteral("…")),
                    [action](TChart* chart) { ChartMenu::perform(action, chart); });
    }
}

void WindowShortcuts::openChartMenu() {
    const auto open = [this](TChart* chart) {
        // popup() returns while the menu is still open, so the owning pointer has to let go of it
        // here; closing the menu deletes it.
        QMenu* menu = ChartMenu::create(chart).release();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(menuPosition());
    };
    if (TChart* chart = chartUnderMouse())
        open(chart);
    else
        chooseChart(tr("The chart's menu"), open);
}

// Returns before anything is chosen, so each entry keeps its own copy of `then`. Dismissing the
// menu calls nothing.
void WindowShortcuts::chooseChart(const QString& what, const std::function<void(TChart*)>& then) {
    auto* menu = new QMenu(window_);
    menu->setObjectName(QStringLiteral("ChartChooser"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // A heading that says what the choice is for: not every style shows a section's text. A
    // screen reader gets it as the menu's name.
    const QString heading = tr("%1: which chart?").arg(what);
    menu->setWindowTitle(heading);
    menu->addAction(heading)->setEnabled(false);
    menu->addSeparator();
    for (TChart* chart : chartsOf(window_)) {
        // With the chart as context, a queued call is dropped if the chart is destroyed first, and
        // still arrives if the menu is deleted meanwhile.
        QAction* item = menu->addAction(chart->caption());
        // Queued: what follows may open a dialog or another menu, not from inside this one.
        connect(
            item, &QAction::triggered, chart, [chart, then] { then(chart); }, Qt::QueuedConnection);
    }
    menu->popup(menuPosition());
}

// In global coordinates, as popup() expects. A key can be pressed with the pointer outside the
// window; the menu then opens at the window's centre.
QPoint WindowShortcuts::menuPosition() const {
    const QPoint cursor = QCursor::pos();
    if (window_->rect().contains(window_->mapFromGlobal(cursor)))
        return cursor;
    return window_->mapToGlobal(window_->rect().center());
}

QString WindowShortcuts::helpText() {
    const auto keyText = [](const QKeySequence& key) {
        return key.toString(QKeySequence::NativeText);
    };
    const auto row = [](const QString& what, const QString& does) {
        // Escaped because the box renders rich text, where a "<" in a key or caption would start a
        // tag. The two-argument arg() fills both places in one pass, so a "%2" inside the first
        // text stays as it is.
        return QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
            .arg(what.toHtmlEscaped(), does.toHtmlEscaped());
    };
    QString keys;
    for (const ChartMenu::Action action : ChartMenu::kActions)
        if (!ChartMenu::shortcut(action).isEmpty())
            keys += row(keyText(ChartMenu::shortcut(action)),
                        QString(ChartMenu::text(action)).remove(QStringLiteral("…")));
    keys += row(keyText(menuKey()) + QStringLiteral(", ") +
                    keyText(QKeySequence(Qt::SHIFT | Qt::Key_F10)),
                tr("The chart's menu"));
    // Holds on every platform, since the constructor binds Ctrl+Q either as Quit or separately.
    keys += row(keyText(QKeySequence(Qt::CTRL | Qt::Key_Q)), tr("Quit"));
    keys += row(keyText(QKeySequence(QKeySequence::HelpContents)), tr("This help"));
    QString mouse;
    mouse += row(tr("Left drag down and right"), tr("Zoom into the rectangle"));
    mouse += row(tr("Left drag up or left"), tr("Show everything again"));
    mouse += row(tr("Right drag"), tr("Scroll"));
    mouse += row(tr("Wheel"), tr("Zoom around the mouse"));
    mouse += row(tr("Shift+Wheel"), tr("Scroll the window, when it is smaller than its contents"));
    mouse += row(tr("Double click"), tr("Show everything again"));
    mouse += row(tr("Right click"), tr("The chart's menu"));
    const QString table = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"2\">%1</table>");
    return QStringLiteral("<p>%1</p>%2<p>%3</p>%4")
        .arg(tr("Keys act on the chart under the mouse pointer, or ask which chart.")
                 .toHtmlEscaped(),
             table.arg(keys), tr("The mouse on a chart:").toHtmlEscaped(), table.arg(mouse));
}

void WindowShortcuts::showHelp() {
    auto* box = new QMessageBox(QMessageBox::Information, tr("Keys and mouse"), helpText(),
                                QMessageBox::Ok, window_);
    box->setObjectName(QStringLiteral("HelpBox"));
    box->setTextFormat(Qt::RichText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
