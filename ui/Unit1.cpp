#include "Unit1.h"

#include "BackgroundExport.h"
#include "ChartMenu.h"
#include "FormAccessible.h"
#include "LongRunMonitor.h"
#include "LongTextEdits.h"
#include "OutOfMemory.h"
#include "RunError.h"
#include "SessionFormat.h"
#include "TApplication.h"
#include "TChart.h"
#include "TLineSeries.h"
#include "WheelScrollLatch.h"
#include "WindowPlacement.h"
#include "WindowShortcuts.h"
#include "X11IconName.h"
#include "ui_Unit1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>
#include <array>
#include <optional>
#include <string>
#include <utility>

TForm1* Form1 = nullptr;

namespace {

// How often, and how long after the first show, the window looks for its frame.
constexpr int kFrameWatchIntervalMs = 20;
constexpr qint64 kFrameWatchMs = 3000;

} // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TForm1>()),
      progressDelayMs_(LongRunMonitor::kDefaultDelayMs) {
    ui_->setupUi(this);
    FormAccessible::install();
    // The taskbar's label for the window, where the platform has one apart from the title.
    setWindowIconText(TApplication::title());

    // Each chart owns its series; the first one created is the one a run fills.
    Series1 = new TLineSeries(ui_->Chart1, QStringLiteral("Series1"), clRed);
    Series2 = new TLineSeries(ui_->Chart1, QStringLiteral("Series2"), clGreen);
    Series3 = new TLineSeries(ui_->Chart1, QStringLiteral("Series3"), clYellow);
    Series4 = new TLineSeries(ui_->Chart2, QStringLiteral("Series4"), clRed);
    Series5 = new TLineSeries(ui_->Chart3, QStringLiteral("Series5"), clRed);

    // A chart goes by the label above it in its menu, file names, messages, tooltip and to a
    // screen reader.
    ui_->Chart1->setCaption(ui_->Label8->text());
    ui_->Chart2->setCaption(ui_->Label6->text());
    ui_->Chart3->setCaption(ui_->Label7->text());
    for (TChart* chart : {ui_->Chart1, ui_->Chart2, ui_->Chart3})
        new ChartMenu(chart);
    // The charts of the soluble, suspended and total phases, in run order.
    runs_ = new RunActions(this, {ui_->Chart2, ui_->Chart3, ui_->Chart1},
                           [this](const RunActions::Body& body) { return runBusy(body); });
    new WindowShortcuts(this);
    new WheelScrollLatch(ui_->ScrollArea, {ui_->Chart1, ui_->Chart2, ui_->Chart3});

    // Labels size themselves to their text, so that the substitute font never clips a caption.
    // A field keeps long texts from filling the memory with its undo history; messages call it
    // by its label.
    for (QLabel* label : findChildren<QLabel*>()) {
        label->resize(label->sizeHint().width(), label->height());
        if (auto* field = qobject_cast<QLineEdit*>(label->buddy()))
            new LongTextEdits(field, label->text());
    }

    frameWatch_.setInterval(kFrameWatchIntervalMs);
    connect(&frameWatch_, &QTimer::timeout, this, &TForm1::fitFrame);
    move(kFrameGeometry.topLeft());
    ui_->Button1->setFocus();
}

TForm1::~TForm1() = default;

void TForm1::Button1Click() {
    // A run lets events through to keep the window painted and its dialogs working; a click met
    // there (queued behind the error box, or in the same pass as Cancel) must not start a run
    // inside this one.
    if (busy_)
        return;
    busy_ = true;
    // A run leaves the focus where it found it, but for a field whose text did not convert: that
    // field gets it, its text selected to be typed over.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    const std::array<QLineEdit*, 5> edits{ui_->Edit1, ui_->Edit2, ui_->Edit3, ui_->Edit4,
                                          ui_->Edit5};
    QLineEdit* faulty = nullptr;
    TApplication::handleExceptions([&] {
        // A run that filled the memory stopped with the memory set aside given back, so that the
        // window could go on; until there is memory to set aside again, no run starts.
        if (!TApplication::takeMemoryReserve())
            throw OutOfMemory(tr("Not enough memory to start a run. Clearing a chart (right "
                                 "click, Clear chart) gives memory back"));
        // Nothing else changes the fields while the run is on, so the texts read once are those
        // the run would read at every moment it needs them.
        std::array<std::string, 5> texts;
        for (std::size_t k = 0; k < edits.size(); ++k)
            texts[k] = edits[k]->text().toStdString();
        const model::RunRecord record = [&] {
            try {
                LongRunMonitor monitor(this, progressDelayMs_);
                model::RunOptions options;
                options.hook = progressHook(monitor);
                return runs_->run(runs_->log().nextNumber(), texts, options);
            } catch (const std::bad_alloc&) {
                // As a run that reaches a chart's point budget: what it added stays, and so does
                // its record.
                throw OutOfMemory(tr("Not enough memory to go on with the run; it stopped there "
                                     "and the charts keep the points it added. Clearing a chart "
                                     "(right click, Clear chart) gives memory back"));
            }
        }();
        if (record.field)
            faulty = edits[static_cast<std::size_t>(*record.field)];
        // The run's error gets the error box, as any error that leaves a handler does.
        if (model::session::hasMessage(record.outcome))
            throw model::RunError(record.message);
    });
    busy_ = false;
    if (closePending_) {
        close();
        return;
    }
    if (faulty != nullptr) {
        faulty->setFocus(Qt::OtherFocusReason);
        faulty->selectAll();
        // The whole field and its label, so that it is plain which field it is.
        QRect shown = faulty->geometry();
        for (const QLabel* label : ui_->ClientArea->findChildren<QLabel*>())
            if (label->buddy() == faulty)
                shown |= label->geometry();
        ui_->ScrollArea->ensureVisible(shown.center().x(), shown.center().y(),
                                       shown.width() / 2 + 1, shown.height() / 2 + 1);
    } else if (focus && focus->window() == this) {
        focus->setFocus(Qt::OtherFocusReason);
    }
}

model::ProgressHook TForm1::progressHook(LongRunMonitor& monitor) {
    return [this, &monitor](const model::RunProgress& progress) {
        return monitor(progress) && !closePending_;
    };
}

bool TForm1::runBusy(const RunActions::Body& body) {
    if (busy_)
        return false;
    busy_ = true;
    TApplication::handleExceptions([&] {
        LongRunMonitor monitor(this, progressDelayMs_);
        try {
            body(progressHook(monitor));
        } catch (const std::bad_alloc&) {
            throw OutOfMemory(tr("Not enough memory to make every run of the session again; the "
                                 "run that met the limit stopped there, keeping the points it "
                                 "added, and the runs after it were not made. Clearing a chart "
                                 "(right click, Clear chart) gives memory back"));
        }
    });
    busy_ = false;
    if (closePending_) {
        close();
        return false;
    }
    return true;
}

void TForm1::openSessionWhenShown(const QString& file) {
    sessionAtShow_ = file;
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (!busy_) {
        // An export still being written: wait for it, or cancel it, before the window goes.
        if (!chart::BackgroundExport::mayClose(this)) {
            event->ignore();
            return;
        }
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    closePending_ = true;
    // The run stops at its next progress report; an error box it left is closed here.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
        box->close();
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        x11::setIconName(windowHandle(), windowIconText());
        sinceShown_.start();
        fitFrame();
        frameWatch_.start();
        // Once the window is up, so that what the opening says shows over it.
        if (!sessionAtShow_.isEmpty())
            QTimer::singleShot(0, this, [this] {
                runs_->openSessionFile(std::exchange(sessionAtShow_, QString()));
            });
    }
}

bool TForm1::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (frameWatch_.isActive() &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
         event->type() == QEvent::Expose))
        fitFrame();
    return handled;
}

void TForm1::fitFrame() {
    const QScreen* screen = QGuiApplication::screenAt(kFrameGeometry.center());
    if (screen == nullptr)
        screen = this->screen();
    const QRect target = WindowPlacement::place(kFrameGeometry, screen->availableGeometry());
    QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    // While the window manager is still reparenting the window, Qt can work its frame out from a
    // parent that is not the frame yet, and get margins that are negative or as wide as the
    // window; those are no frame at all.
    const auto plausible = [&](int margin, int length) {
        return margin >= 0 && margin < length / 4;
    };
    if (!plausible(frame.left(), target.width()) || !plausible(frame.right(), target.width()) ||
        !plausible(frame.top(), target.height()) || !plausible(frame.bottom(), target.height()))
        frame = QMargins();
    const QSize client = target.size().shrunkBy(frame);
    if (size() != client)
        resize(client);
    if (frameGeometry().topLeft() != target.topLeft())
        move(target.topLeft());
    // Done once a frame is known and in place; without a window manager there never is one, and
    // the watch ends with the time.
    const bool placed =
        !frame.isNull() && frameGeometry() == QRect(target.topLeft(), target.size());
    if (placed || sinceShown_.elapsed() > kFrameWatchMs)
        frameWatch_.stop();
}
