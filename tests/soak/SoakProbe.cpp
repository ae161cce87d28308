// The window program as a user starts it, with a probe for the soak test: it writes one JSON line
// per event to the file named by its first argument: each run's five field texts and the counts
// of the five series before and after it, each click that came while a run was on the stack,
// each message box shown (its text and text format), the counts whenever they change, and where
// on the screen the fields, the button and the charts show, whenever that changes (a resize, a
// scroll). The product has no such interface; only this test build carries it.

#include "ErrorBox.h"
#include "TApplication.h"
#include "TChart.h"
#include "TLineSeries.h"
#include "Unit1.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegion>
#include <QTimer>
#include <cstdio>

namespace {

class Probe : public QObject {
public:
    Probe(TForm1* form, const QString& path) : form_(form), file_(path) {
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("soak-probe: cannot write %s", qPrintable(path));
        // The probe stands between the button and the form's handler, to see each click.
        auto* button = form->findChild<QPushButton*>(QStringLiteral("Button1"));
        QObject::disconnect(button, &QAbstractButton::clicked, form, nullptr);
        connect(button, &QAbstractButton::clicked, this, &Probe::click);
        qApp->installEventFilter(this);
        connect(&timer_, &QTimer::timeout, this, &Probe::reportChangedCounts);
        connect(&timer_, &QTimer::timeout, this, &Probe::reportChangedGeometry);
        timer_.start(25);
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* box = qobject_cast<QMessageBox*>(receiver)) {
                // The error box shows a long message outside its label.
                const auto* error = qobject_cast<ErrorBox*>(box);
                write({{"box", error ? error->message() : box->text()},
                       {"plain", box->textFormat() == Qt::PlainText}});
            }
        return false;
    }

private:
    QJsonArray counts() const {
        QJsonArray result;
        for (const auto& [chart, index] :
             {std::pair{"Chart1", 0}, {"Chart1", 1}, {"Chart1", 2}, {"Chart2", 0}, {"Chart3", 0}})
            result.append(static_cast<qint64>(
                form_->findChild<TChart*>(QString::fromLatin1(chart))->series(index)->count()));
        return result;
    }

    QJsonArray texts() const {
        QJsonArray result;
        for (const char* name : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5"})
            result.append(form_->findChild<QLineEdit*>(QString::fromLatin1(name))->text());
        return result;
    }

    void click() {
        const QJsonArray before = counts();
        if (depth_ > 0) {
            // A click met inside a run: the form must drop it.
            form_->Button1Click();
            write({{"nested", true}, {"changed", counts() != before}});
            return;
        }
        const QJsonArray fields = texts();
        ++depth_;
        form_->Button1Click();
        --depth_;
        write({{"run", fields}, {"before", before}, {"after", counts()}});
    }

    void reportChangedCounts() {
        const QJsonArray now = counts();
        if (now != last_) {
            last_ = now;
            write({{"counts", now}});
        }
    }

    // Each widget's part that shows, in screen coordinates; empty where none does.
    QJsonObject geometry() const {
        QJsonObject result;
        for (const char* name : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Button1", "Chart1",
                                 "Chart2", "Chart3"}) {
            const auto* widget = form_->findChild<QWidget*>(QString::fromLatin1(name));
            const QRect shown =
                widget->isVisible() ? widget->visibleRegion().boundingRect() : QRect();
            const QPoint at = widget->mapToGlobal(shown.topLeft());
            result[QString::fromLatin1(name)] =
                shown.isEmpty() ? QJsonArray()
                                : QJsonArray{at.x(), at.y(), shown.width(), shown.height()};
        }
        return result;
    }

    void reportChangedGeometry() {
        if (!form_->isVisible())
            return;
        const QJsonObject now = geometry();
        if (now != lastGeometry_) {
            lastGeometry_ = now;
            write({{"geometry", now}});
        }
    }

    void write(const QJsonObject& line) {
        file_.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
        file_.flush();
    }

    TForm1* form_;
    QFile file_;
    QTimer timer_;
    QJsonArray last_;
    QJsonObject lastGeometry_;
    int depth_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: soak-probe REPORT-FILE\n");
        return 2;
    }
    TApplication application(argc, argv);
    application.createForm(Form1);
    Probe probe(Form1, QString::fromLocal8Bit(argv[1]));
    return application.run();
}
