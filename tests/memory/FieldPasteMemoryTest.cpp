// Fifty pastes of a megabyte into a field, each over the last and each followed by a click (whose
// error box quotes the megabyte), must keep the program under a resident size and flat after
// the first few: the field's undo history must not keep what each paste replaced. Prints its
// figures. Run it on a real X server with a window manager, where boxes and fields are painted.
// Usage: field-paste-memory-test [pastes, 25 or more] [most resident MiB] [allowed growth, %]

#include "ResidentSize.h"
#include "TApplication.h"
#include "Unit1.h"

#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A megabyte of UTF-8 of three kinds in turn: emoji, letters, and blanks with a number.
QString megabyte(int i) {
    switch (i % 3) {
    case 0: {
        QString text;
        for (int k = 0; k < (1 << 20) / 4; ++k)
            text += QStringLiteral("\U0001F600");
        return text;
    }
    case 1: {
        QString text(1 << 20, Qt::Uninitialized);
        for (qsizetype k = 0; k < text.size(); ++k)
            text[k] = QChar(static_cast<char16_t>(u'a' + (k + i) % 26));
        return text;
    }
    default:
        return QString((1 << 20) - 8, QLatin1Char(' ')) + QStringLiteral("%1x").arg(i);
    }
}

} // namespace

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    const int pastes = std::max(25, argc > 1 ? std::stoi(argv[1]) : 50);
    const long mostKiB = (argc > 2 ? std::stol(argv[2]) : 300) * 1024;
    const double growth = argc > 3 ? std::stod(argv[3]) : 15;
    app.createForm(Form1);
    TForm1& form = *Form1;
    form.show();
    auto* field = form.findChild<QLineEdit*>(QStringLiteral("Edit2"));

    // Closes each error box once it is up, as a user pressing Enter would.
    QTimer closer;
    int boxes = 0;
    QObject::connect(&closer, &QTimer::timeout, [&boxes] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++boxes;
            box->accept();
        }
    });
    closer.start(20);

    std::vector<long> resident;
    for (int i = 0; i < pastes; ++i) {
        QApplication::clipboard()->setText(megabyte(i));
        field->setFocus();
        field->selectAll();
        QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("v"));
        QApplication::sendEvent(field, &paste);
        QCoreApplication::processEvents();
        form.Button1Click();
        // The window keeps each run's record, this megabyte and the message quoting it included;
        // forgotten here, so that what is measured is what the field and the box keep.
        form.runLog().clear();
        QCoreApplication::processEvents();
        resident.push_back(residentKiB());
        if ((i + 1) % 10 == 0 || i < 5)
            std::printf("paste %2d: %ld KiB resident\n", i + 1, resident.back());
    }
    // Flat: the last ten pastes against the ten after the fifth, each by its median, since the
    // size goes up and down with the kind of text the field and the box hold.
    const auto median = [&resident](std::size_t from, std::size_t count) {
        std::vector<long> part(resident.begin() + static_cast<long>(from),
                               resident.begin() + static_cast<long>(from + count));
        std::nth_element(part.begin(), part.begin() + part.size() / 2, part.end());
        return part[part.size() / 2];
    };
    const long peak = *std::max_element(resident.begin(), resident.end());
    const long early = median(5, 10);
    const long late = median(resident.size() - 10, 10);
    std::printf("%d pastes of a megabyte, %d boxes; resident %ld KiB over pastes 6 to 15, %ld "
                "over the last ten (%+.1f %%), %ld at most\n",
                pastes, boxes, early, late, (double(late) / early - 1) * 100, peak);
    if (boxes != pastes) {
        std::printf("FAIL: %d boxes for %d clicks\n", boxes, pastes);
        return 1;
    }
    if (peak > mostKiB) {
        std::printf("FAIL: %ld KiB resident, more than %ld\n", peak, mostKiB);
        return 1;
    }
    if (late > early * (1 + growth / 100)) {
        std::printf("FAIL: the program grew by more than %.0f %% after the fifth paste\n", growth);
        return 1;
    }
    return 0;
}
