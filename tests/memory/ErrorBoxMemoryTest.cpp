// Failed clicks with their error boxes, thousands of them, must not make the program grow: the
// resident size over the second half of the loop stays flat. Prints its figures. Run it on a real
// X server with a window manager: the growth it guards against shows only where boxes are painted.
// Usage: error-box-memory-test [boxes] [allowed bytes per box]

#include "ResidentSize.h"
#include "TApplication.h"
#include "Unit1.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>

namespace {

// Marks each message box once a paint of it has been delivered.
class PaintWatcher : public QObject {
protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            if (auto* box = qobject_cast<QMessageBox*>(receiver))
                box->setProperty("painted", true);
        return false;
    }
};

} // namespace

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    const int boxes = argc > 1 ? std::stoi(argv[1]) : 2000;
    const double allowedPerBox = argc > 2 ? std::stod(argv[2]) : 256;
    app.createForm(Form1); // as the program does, so that the application knows its main window
    TForm1& form = *Form1;
    form.show();
    form.findChild<QLineEdit*>(QStringLiteral("Edit4"))->setText(QStringLiteral("abc"));

    // Closes each box once it has been painted, as a user reading it and pressing Enter would.
    QTimer closer;
    int shown = 0;
    QObject::connect(&closer, &QTimer::timeout, [&shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->property("painted").toBool()) {
            ++shown;
            box->accept();
        }
    });
    closer.start(1);
    PaintWatcher paints;
    app.installEventFilter(&paints);

    long half = 0;
    const long start = residentKiB();
    for (int i = 1; i <= boxes; ++i) {
        form.Button1Click();
        // The window keeps a record of every click's run; forgotten here, so that what grows
        // is what the boxes leave behind.
        form.runLog().clear();
        if (i == boxes / 2)
            half = residentKiB();
        if (i % (boxes / 8) == 0)
            std::printf("box %5d: %ld KiB resident\n", i, residentKiB());
    }
    const long end = residentKiB();
    const double perBox = double(end - half) * 1024 / (boxes - boxes / 2);
    std::printf("%d boxes shown; resident %ld KiB at start, %ld at the half, %ld at the end: "
                "%.0f bytes per box over the second half\n",
                shown, start, half, end, perBox);
    if (shown != boxes) {
        std::printf("FAIL: %d boxes shown, %d clicks\n", shown, boxes);
        return 1;
    }
    if (perBox > allowedPerBox) {
        std::printf("FAIL: the program grows by %.0f bytes per box (at most %.0f allowed)\n",
                    perBox, allowedPerBox);
        return 1;
    }
    return 0;
}
