// Saving and exporting from the window when the file cannot be written whole: a full disk (a small
// tmpfs, where mounting one is allowed), a disk with a few KiB free, a file-size limit; targets
// that are not regular files; a symbolic link. A failure leaves the earlier file byte for byte as
// it was and no temporary file beside it, and shows one box that names the file and the reason.

#include "BackgroundExport.h"
#include "ChartMenu.h"
#include "ModalWatcher.h"
#include "SafeFileWriter.h"
#include "TChart.h"
#include "TLineSeries.h"
#include "Unit1.h"

#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.flush())
        qFatal("cannot write %s", qPrintable(path));
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// A tmpfs of 64 KiB mounted on a folder for the life of the object, filled so that `freeBytes`
// stay free. Mounting needs the right to (root, or CAP_SYS_ADMIN); without it the object says why.
class SmallDisk {
public:
    SmallDisk(const QString& folder, qint64 freeBytes) : folder_(folder) {
        QDir().mkpath(folder);
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=64k") != 0) {
            refused_ = QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        mounted_ = true;
        writeFile(oldFile(), kOldContents);
        // Fill in whole pages until the disk refuses, then give back what should stay free.
        const QString filler = folder + QStringLiteral("/filler");
        const int fd = ::open(QFile::encodeName(filler).constData(), O_WRONLY | O_CREAT, 0600);
        if (fd < 0)
            qFatal("cannot create the filler");
        const std::vector<char> page(4096, 'x');
        off_t size = 0;
        for (ssize_t n; (n = ::write(fd, page.data(), page.size())) > 0;)
            size += n;
        if (::ftruncate(fd, std::max<off_t>(0, size - freeBytes)) != 0)
            qFatal("cannot shrink the filler");
        ::close(fd);
    }
    ~SmallDisk() {
        if (mounted_)
            ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    QString refused() const { return refused_; }
    QString oldFile() const { return folder_ + QStringLiteral("/old"); }

    static inline const QByteArray kOldContents = "the earlier file\n";

private:
    QString folder_;
    bool mounted_ = false;
    QString refused_;
};

// A limit on the size of any file the process writes, for the life of the object; a write past it
// fails with "File too large" (the signal it would raise is ignored meanwhile). It binds root too.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : previous_(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit small = saved_;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previous_)(int);
};

enum class Output { Png, Svg, Pdf, SmallCsv, LargeCsv, Session, RunTable };
enum class Failure { FullDisk, FourKiBFree, FileSizeLimit };

} // namespace

Q_DECLARE_METATYPE(Output)
Q_DECLARE_METATYPE(Failure)

class TestFileWrites : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;
    QTemporaryDir dir;
    QString chosen;

    TChart* chart(const char* name) const {
        return form->findChild<TChart*>(QString::fromLatin1(name));
    }

    // Saves or exports Chart2 to `file` as `output` asks, and returns the boxes it showed.
    std::vector<ModalWatcher::Box> save(Output output, const QString& file) {
        chosen = file;
        ModalWatcher watcher;
        const bool picture = output != Output::SmallCsv && output != Output::LargeCsv;
        ChartMenu::perform(output == Output::Session    ? ChartMenu::Action::SaveSession
                           : output == Output::RunTable ? ChartMenu::Action::ExportRuns
                           : picture                    ? ChartMenu::Action::SaveImage
                                                        : ChartMenu::Action::ExportData,
                           chart("Chart2"));
        // An export is written in the background; its box comes once it has ended.
        if (!QTest::qWaitFor([this] { return !chart::BackgroundExport::busy(form.get()); }, 60000))
            qWarning("the export did not end");
        return watcher.boxes();
    }

    static QString suffix(Output output) {
        switch (output) {
        case Output::Png:
            return QStringLiteral("png");
        case Output::Svg:
            return QStringLiteral("svg");
        case Output::Pdf:
            return QStringLiteral("pdf");
        case Output::Session:
            return QStringLiteral("ctm");
        default:
            return QStringLiteral("csv");
        }
    }

    // What each output needs in the window before it is large enough to matter.
    void fillFor(Output output) {
        if (output == Output::LargeCsv)
            fillForALargeExport();
        // Runs enough for a session of about 5 KB and a run table past the 1 KiB limit.
        if (output == Output::Session || output == Output::RunTable)
            for (int k = 0; k < 40; ++k)
                QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("Button1")),
                                  Qt::LeftButton);
    }

    // About 1.5 MB of CSV: an export well past every buffer on the way to the disk.
    void fillForALargeExport() {
        std::vector<model::RunPoint> points;
        for (int i = 1; i <= 70000; ++i)
            points.push_back({double(i), 200.0 - i / 1000.0});
        chart("Chart2")->series(0)->addPoints(points, clRed);
    }

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale::c());
        QVERIFY(dir.isValid());
        ChartMenu::setFileChooser([this](QWidget*, const QString&, const QString&,
                                         const QStringList&, QString*) { return chosen; });
    }

    void init() {
        form = std::make_unique<TForm1>();
        form->setProgressDelay(60000);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
        QCOMPARE(chart("Chart2")->series(0)->count(), 89u);
    }

    void cleanup() { form.reset(); }

    void aFailedWriteKeepsTheEarlierFile_data() {
        QTest::addColumn<Output>("output");
        QTest::addColumn<Failure>("failure");
        const std::pair<const char*, Output> outputs[] = {{"PNG", Output::Png},
                                                          {"SVG", Output::Svg},
                                                          {"PDF", Output::Pdf},
                                                          {"small CSV", Output::SmallCsv},
                                                          {"large CSV", Output::LargeCsv},
                                                          {"session", Output::Session},
                                                          {"run table", Output::RunTable}};
        for (const auto& [name, output] : outputs) {
            QTest::addRow("%s, full disk", name) << output << Failure::FullDisk;
            // A small export fits in 4 KiB; only the larger ones are cut there.
            if (output != Output::SmallCsv && output != Output::RunTable)
                QTest::addRow("%s, 4 KiB free", name) << output << Failure::FourKiBFree;
            QTest::addRow("%s, file-size limit", name) << output << Failure::FileSizeLimit;
        }
    }

    void aFailedWriteKeepsTheEarlierFile() {
        QFETCH(Output, output);
        QFETCH(Failure, failure);
        fillFor(output);
        const QString folder = dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
        std::unique_ptr<SmallDisk> disk;
        QString file;
        QString reason;
        std::vector<ModalWatcher::Box> boxes;
        if (failure == Failure::FileSizeLimit) {
            QDir().mkpath(folder);
            file = folder + QStringLiteral("/old.") + suffix(output);
            writeFile(file, SmallDisk::kOldContents);
            reason = QStringLiteral("File too large");
            const QStringList before = entries(folder);
            {
                const FileSizeLimit limit(1024); // below the smallest export's 2 KB
                boxes = save(output, file);
            }
            QCOMPARE(entries(folder), before);
        } else {
            disk = std::make_unique<SmallDisk>(folder, failure == Failure::FullDisk ? 0 : 4096);
            if (!disk->mounted())
                QSKIP(qPrintable(QStringLiteral("no tmpfs could be mounted to fill (%1); the "
                                                "file-size limit rows still run")
                                     .arg(disk->refused())));
            file = disk->oldFile() + QLatin1Char('.') + suffix(output);
            QVERIFY(QFile::rename(disk->oldFile(), file));
            reason = QStringLiteral("No space left on device");
            const QStringList before = entries(folder);
            boxes = save(output, file);
            QCOMPARE(entries(folder), before);
        }
        QCOMPARE(contents(file), SmallDisk::kOldContents);
        QCOMPARE(boxes.size(), 1u);
        QCOMPARE(boxes.front().icon, QMessageBox::Critical);
        QCOMPARE(boxes.front().format, Qt::PlainText);
        QVERIFY2(boxes.front().text.contains(QStringLiteral("“%1”").arg(file)) &&
                     boxes.front().text.contains(reason),
                 qPrintable(boxes.front().text));
    }

    // Where the disk has room, the same saves go through: the failures above are the disk's.
    void theSameSavesGoThroughWithRoom_data() {
        QTest::addColumn<Output>("output");
        QTest::newRow("PNG") << Output::Png;
        QTest::newRow("SVG") << Output::Svg;
        QTest::newRow("PDF") << Output::Pdf;
        QTest::newRow("small CSV") << Output::SmallCsv;
        QTest::newRow("large CSV") << Output::LargeCsv;
    }
    void theSameSavesGoThroughWithRoom() {
        QFETCH(Output, output);
        fillFor(output);
        const QString file = dir.filePath(QStringLiteral("room.") + suffix(output));
        writeFile(file, SmallDisk::kOldContents);
        QVERIFY(save(output, file).empty());
        const QByteArray written = contents(file);
        QVERIFY(written != SmallDisk::kOldContents);
        if (output == Output::Png)
            QCOMPARE(QImage(file).size(), chart("Chart2")->size());
        else if (output == Output::Pdf)
            QVERIFY(written.startsWith("%PDF") && written.trimmed().endsWith("%%EOF"));
        else if (output == Output::Svg)
            QVERIFY(written.trimmed().endsWith("</svg>"));
        else
            QCOMPARE(written.count('\n'), qsizetype(chart("Chart2")->series(0)->count() + 1));
    }

    void aTargetThatIsNoRegularFileIsRefusedAndLeftAsItIs_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("named pipe") << "fifo"
                                    << "it is a named pipe, not a regular file";
        QTest::newRow("folder") << "folder"
                                << "it is a folder, not a file";
        QTest::newRow("link to a device") << "device"
                                          << "it is a device, not a regular file";
    }
    void aTargetThatIsNoRegularFileIsRefusedAndLeftAsItIs() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString folder = dir.filePath(QStringLiteral("target-") + kind);
        QVERIFY(QDir().mkpath(folder));
        for (const Output output : {Output::SmallCsv, Output::Png}) {
            const QString target = folder + QStringLiteral("/chart.") + suffix(output);
            mode_t type = 0;
            if (kind == "fifo") {
                QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
                type = S_IFIFO;
            } else if (kind == "folder") {
                QVERIFY(QDir().mkpath(target));
                writeFile(target + QStringLiteral("/inside"), "kept\n");
                type = S_IFDIR;
            } else {
                QVERIFY(QFile::link(QStringLiteral("/dev/zero"), target));
                type = S_IFCHR;
            }
            const QStringList before = entries(folder);
            const std::vector<ModalWatcher::Box> boxes = save(output, target);
            QCOMPARE(boxes.size(), 1u);
            QVERIFY2(boxes.front().text.contains(QStringLiteral("“%1”").arg(target)) &&
                         boxes.front().text.contains(reason),
                     qPrintable(boxes.front().text));
            struct stat after {};
            QCOMPARE(::stat(QFile::encodeName(target).constData(), &after), 0);
            QCOMPARE(after.st_mode & S_IFMT, type);
            QCOMPARE(entries(folder), before);
            if (kind == "folder")
                QCOMPARE(contents(target + QStringLiteral("/inside")), QByteArray("kept\n"));
        }
    }

    // A symbolic link stays a link; the file it points to gets the new content.
    void aLinkIsWrittenThroughToItsTarget() {
        const QString real = dir.filePath(QStringLiteral("real.png"));
        const QString link = dir.filePath(QStringLiteral("link.png"));
        writeFile(real, SmallDisk::kOldContents);
        QVERIFY(QFile::link(real, link));
        QVERIFY(save(Output::Png, link).empty());
        QCOMPARE(QFileInfo(link).symLinkTarget(), real);
        QCOMPARE(QImage(real).size(), chart("Chart2")->size());
    }

    // The writer as a device a producer fills: a producer that ignores the results of its
    // writes still cannot commit a cut file, and a cancelled write leaves nothing.
    void theWriterRefusesToCommitACutFile() {
        const QString folder = dir.filePath(QStringLiteral("writer"));
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/data.csv");
        writeFile(file, SmallDisk::kOldContents);
        {
            chart::SafeFileWriter writer(file);
            QVERIFY(writer.open(QIODevice::WriteOnly));
            const FileSizeLimit limit(4096);
            const QByteArray row(100, 'r');
            for (int i = 0; i < 1000; ++i)
                writer.write(row); // results ignored, as a careless producer would
            QVERIFY(writer.failed());
            QVERIFY(!writer.commit());
            QCOMPARE(writer.errorString(), QStringLiteral("File too large"));
        }
        {
            chart::SafeFileWriter writer(file);
            QVERIFY(writer.open(QIODevice::WriteOnly));
            QCOMPARE(writer.write("new\n"), qint64(4));
            writer.cancel();
        }
        QCOMPARE(contents(file), SmallDisk::kOldContents);
        QCOMPARE(entries(folder), QStringList{"data.csv"});
        {
            chart::SafeFileWriter writer(file);
            QVERIFY(writer.open(QIODevice::WriteOnly));
            QCOMPARE(writer.write("new\n"), qint64(4));
            QVERIFY(writer.commit());
        }
        QCOMPARE(contents(file), QByteArray("new\n"));
        QCOMPARE(entries(folder), QStringList{"data.csv"});
    }
};

QTEST_MAIN(TestFileWrites)
#include "TestFileWrites.moc"
