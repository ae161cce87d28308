// "Export data…" of a long series, written in the background: the file holds the points as they
// were when it began, whatever runs and clears come meanwhile; a cancelled export and a window
// closed during one leave the earlier file as it was and no temporary file.
#include "BackgroundExport.h"
#include "ChartMenu.h"
#include "CsvExport.h"
#include "ModalWatcher.h"
#include "TChart.h"
#include "TLineSeries.h"
#include "Unit1.h"
#include "WindowRuns.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

namespace {

// Long enough that its writing lasts well beyond the few events a test sends meanwhile.
constexpr int kLongSeries = 4'000'000;

// An unreadable or absent file gives "(no file)" and not an empty array, so it differs from an
// empty file, and two looks at an absent file compare equal. The cancel row without an earlier
// file relies on that.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
}

// What happens to Chart2 while the export is still writing.
enum class Change { Run, Clear, ClearThenRun };
// How the window ends during the export. Close and CtrlQ bring up the question; WindowGoes
// destroys the form, and Ended cancels through cancelAll before closing.
enum class Quit { Close, CtrlQ, WindowGoes, Ended };

} // namespace

// QTest::addColumn and QFETCH need both enums as metatypes. The macro must stand at global scope,
// so it comes after the unnamed namespace and before the first use.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Quit)

class TestBackgroundExport : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;
    std::unique_ptr<QTemporaryDir> dir;
    // The path that the replaced file chooser returns. It is read when the menu action asks for a
    // file, so it must be set before the action is performed.
    QString chosen;

    TChart* chart2() const { return form->findChild<TChart*>(QStringLiteral("Chart2")); }

    void click() {
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    }

    // Chart2 after the start-up run and a long series of its own.
    void fillLong() {
        std::vector<model::RunPoint> points(kLongSeries);
        // x counts from 1 and y falls from 200: i = 0 gives (1, 200), i = 1000 gives (1001, 100).
        for (int i = 0; i < kLongSeries; ++i)
            points[i] = {double(i + 1), 200.0 / (1.0 + i / 1000.0)};
        chart2()->series(0)->addPoints(points, clRed);
    }

    // What "Export data…" of Chart2 writes when made at once, from the points it holds now.
    QByteArray exportNow() const {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        // The shown runs are optional; without them writeCsv gets a null pointer. The expected
        // bytes come from the same writer, so the tests compare a background export with an
        // immediate one and not with a fixed text.
        const std::optional<chart::ShownRuns> runs = WindowRuns::of(chart2())->shownRuns(*chart2());
        // qFatal, because QVERIFY returns without a value and so cannot be used in a function that
        // returns one.
        if (!chart::writeCsv(*chart2(), buffer, runs ? &*runs : nullptr))
            qFatal("the export into memory failed");
        return buffer.data();
    }

    // Hidden files are listed too, so a leftover temporary file with a leading dot would show up.
    // These are names only; contents are compared separately.
    QStringList entries() const { return QDir(dir->path()).entryList(QDir::Files | QDir::Hidden); }

    // Returns with the export under way. A failed check here leaves only this helper, and the
    // calling test goes on.
    void startExport(const QString& name) {
        chosen = dir->filePath(name);
        ChartMenu::perform(ChartMenu::Action::ExportData, chart2());
        QVERIFY(chart::BackgroundExport::busy(form.get()));
    }

    // The file is closed when `old` goes out of scope, so its text is on disk before an export
    // starts.
    void writeOld(const QString& name) {
        QFile old(dir->filePath(name));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the earlier file\n");
    }

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale::c());
        // Installed once for all tests. The lambda captures `this` and not a path, so it follows
        // `chosen` into the new directory made for each row.
        ChartMenu::setFileChooser([this](QWidget*, const QString&, const QString&,
                                         const QStringList&, QString*) { return chosen; });
    }

    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        // The delay is static and outlives a form, so it is set again here to undo what an earlier
        // row chose.
        chart::BackgroundExport::setProgressDelay(500);
        form = std::make_unique<TForm1>();
        // Keeps progress dialogs of the runs themselves away, since the watcher would count them
        // with those of the export.
        form->setProgressDelay(60000);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        click();
    }

    void cleanup() {
        // The form goes first: an export it still owns may be writing into the directory.
        form.reset();
        dir.reset();
    }

    // A short export ends before its progress dialog would show, and none shows.
    void aShortExportShowsNoProgress() {
        ModalWatcher watcher;
        startExport(QStringLiteral("short.csv"));
        QTRY_VERIFY(!chart::BackgroundExport::busy(form.get()));
        // Waits past the 500 ms delay set in init, so a dialog still due after the export ended
        // would be seen.
        QTest::qWait(600);
        QCOMPARE(watcher.progressDialogsSeen(), 0);
        QVERIFY(watcher.boxes().empty());
        QCOMPARE(contents(chosen), exportNow());
    }

    void theFileHoldsThePointsAsTheExportBegan_data() {
        QTest::addColumn<Change>("change");
        QTest::newRow("a run meanwhile") << Change::Run;
        QTest::newRow("the chart cleared meanwhile") << Change::Clear;
        QTest::newRow("cleared, then a run") << Change::ClearThenRun;
    }

    void theFileHoldsThePointsAsTheExportBegan() {
        QFETCH(Change, change);
        fillLong();
        // Must be taken before the export starts; the changes below alter what exportNow gives.
        const QByteArray atStart = exportNow();
        chart::BackgroundExport::setProgressDelay(0);
        ModalWatcher watcher;
        startExport(QStringLiteral("long.csv"));
        // The progress shows, and leaves the window to the user: the run and the clear go on.
        QTRY_COMPARE(watcher.progressDialogsSeen(), 1);
        // A modal progress dialog would block the click and the clear that follow.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        // The two conditions cover three cases: Run only clicks, Clear only clears, and
        // ClearThenRun does both in that order.
        if (change != Change::Run)
            chart2()->clear();
        if (change != Change::Clear)
            click();
        // If the export had already ended, the change would prove nothing; kLongSeries has to be
        // large enough for this to hold.
        QVERIFY2(chart::BackgroundExport::busy(form.get()), "the change came after the export");
        // Makes sure the change really altered the points, so that equality with atStart below
        // means something.
        QVERIFY(exportNow() != atStart);
        QTRY_VERIFY_WITH_TIMEOUT(!chart::BackgroundExport::busy(form.get()), 120000);
        QVERIFY(watcher.boxes().empty());
        const QByteArray written = contents(chosen);
        // Compared first because a size mismatch prints both numbers, while the check of the bytes
        // prints none.
        QCOMPARE(written.size(), atStart.size());
        QVERIFY(written == atStart); // not QCOMPARE: tens of megabytes
        QCOMPARE(entries(), QStringList{"long.csv"});
        QCOMPARE(form->findChildren<QProgressDialog*>().size(), 0);
    }

    void aCancelledExportKeepsTheEarlierFile_data() {
        QTest::addColumn<bool>("earlier");
        QTest::addColumn<bool>("byKey");
        QTest::newRow("an earlier file, Cancel") << true << false;
        QTest::newRow("an earlier file, Escape") << true << true;
        QTest::newRow("no earlier file, Cancel") << false << false;
    }

    void aCancelledExportKeepsTheEarlierFile() {
        QFETCH(bool, earlier);
        QFETCH(bool, byKey);
        fillLong();
        if (earlier)
            writeOld(QStringLiteral("old.csv"));
        const QStringList before = entries();
        const QByteArray old = contents(dir->filePath(QStringLiteral("old.csv")));
        chart::BackgroundExport::setProgressDelay(0);
        ModalWatcher watcher;
        // Runs when the watcher first sees the dialog. The watcher was made without a cancel
        // delay, so this hook alone ends the export, by Escape or by the dialog's button.
        watcher.onProgress = [byKey](QProgressDialog* progress) {
            if (byKey)
                QTest::keyClick(progress, Qt::Key_Escape);
            else
                progress->findChild<QPushButton*>()->click();
        };
        startExport(QStringLiteral("old.csv"));
        QTRY_VERIFY(!chart::BackgroundExport::busy(form.get()));
        QCOMPARE(watcher.progressDialogsSeen(), 1);
        QVERIFY(watcher.boxes().empty()); // a cancel is no failure
        QCOMPARE(contents(dir->filePath(QStringLiteral("old.csv"))), old);
        QCOMPARE(entries(), before);
        // Retried, as the dialog may be deleted a little after the export stops being busy.
        QTRY_COMPARE(form->findChildren<QProgressDialog*>().size(), 0);
    }

    void quittingDuringAnExportAsks_data() {
        QTest::addColumn<Quit>("quit");
        // Picks the button to press and also the expected file: the new export if true, the
        // earlier text if false. The last two rows press nothing and expect the earlier text.
        QTest::addColumn<bool>("wait");
        QTest::newRow("close, wait") << Quit::Close << true;
        QTest::newRow("close, cancel the export") << Quit::Close << false;
        QTest::newRow("Ctrl+Q, wait") << Quit::CtrlQ << true;
        QTest::newRow("Ctrl+Q, cancel the export") << Quit::CtrlQ << false;
        QTest::newRow("the window destroyed") << Quit::WindowGoes << false;
        // As on a termination signal: nobody to ask.
        QTest::newRow("cancelled unasked, then closed") << Quit::Ended << false;
    }

    void quittingDuringAnExportAsks() {
        QFETCH(Quit, quit);
        QFETCH(bool, wait);
        fillLong();
        writeOld(QStringLiteral("quit.csv"));
        const QByteArray atStart = exportNow();
        const QStringList before = entries();
        // Long enough that no progress dialog joins the question box.
        chart::BackgroundExport::setProgressDelay(60000);
        ModalWatcher watcher;
        QStringList buttons;
        // The labels are gathered in a loop of their own, before a click closes the box. The
        // button is then found by role, not by its label.
        watcher.onBox = [&](QMessageBox* box) {
            for (QAbstractButton* button : box->buttons())
                buttons << button->text();
            const auto role = wait ? QMessageBox::AcceptRole : QMessageBox::DestructiveRole;
            for (QAbstractButton* button : box->buttons())
                if (box->buttonRole(button) == role)
                    button->click();
        };
        startExport(QStringLiteral("quit.csv"));
        if (quit == Quit::WindowGoes)
            form.reset();
        else if (quit == Quit::Ended) {
            // After cancelAll the close must be accepted at once and without a question.
            chart::BackgroundExport::cancelAll(form.get());
            QVERIFY(form->close());
            QVERIFY(watcher.boxes().empty());
        } else if (quit == Quit::Close)
            form->close();
        else
            QTest::keyClick(form.get(), Qt::Key_Q, Qt::ControlModifier);
        // Only these two ways ask. After WindowGoes `form` is null, so what uses it has to stay
        // inside this branch.
        if (quit == Quit::Close || quit == Quit::CtrlQ) {
            QCOMPARE(watcher.boxes().size(), 1u);
            QCOMPARE(watcher.boxes().front().icon, QMessageBox::Question);
            QVERIFY2(watcher.boxes().front().text.contains(dir->filePath("quit.csv")),
                     qPrintable(watcher.boxes().front().text));
            QCOMPARE(buttons, (QStringList{"Wait", "Cancel export"}));
            // Waiting keeps the window until the file is written; cancelling closes it at once.
            QCOMPARE(form->isVisible(), wait);
            QTRY_VERIFY_WITH_TIMEOUT(!chart::BackgroundExport::busy(form.get()), 120000);
            // With "Wait" the window closes by itself once the file is written; no second close is
            // sent.
            QTRY_VERIFY(!form->isVisible());
        }
        // Checked without a retry, so destroying the form must already have settled the file when
        // reset() returns.
        QVERIFY(contents(dir->filePath("quit.csv")) == (wait ? atStart : "the earlier file\n"));
        QCOMPARE(entries(), before);
    }
};

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestBackgroundExport)
#include "TestBackgroundExport.moc"
