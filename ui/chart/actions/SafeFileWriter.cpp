#include "SafeFileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <cerrno>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace chart {

namespace {

// Small writes are gathered up to this size, so that a producer writing a few bytes at a time
// costs few system calls; each one's result is checked.
constexpr qint64 kHoldBytes = 64 * 1024;

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Why the target cannot be replaced by a file, or nothing when it is a regular file or does not
// exist yet. A symbolic link counts as what it points to.
QString refusal(const QString& fileName) {
    struct stat target {};
    if (::stat(QFile::encodeName(fileName).constData(), &target) != 0)
        return {};
    if (S_ISREG(target.st_mode))
        return {};
    if (S_ISDIR(target.st_mode))
        return QCoreApplication::translate("chart", "it is a folder, not a file");
    if (S_ISFIFO(target.st_mode))
        return QCoreApplication::translate("chart", "it is a named pipe, not a regular file");
    if (S_ISCHR(target.st_mode) || S_ISBLK(target.st_mode))
        return QCoreApplication::translate("chart", "it is a device, not a regular file");
    if (S_ISSOCK(target.st_mode))
        return QCoreApplication::translate("chart", "it is a socket, not a regular file");
    return QCoreApplication::translate("chart", "it is not a regular file");
}

// Errors of fsync that only say the file system cannot sync, not that the data is lost.
bool syncUnsupported(int error) {
    return error == EINVAL || error == EROFS || error == ENOTSUP || error == EOPNOTSUPP;
}

} // namespace

SafeFileWriter::SafeFileWriter(const QString& fileName, QObject* parent)
    : QIODevice(parent), fileName_(fileName), file_(fileName) {}

SafeFileWriter::~SafeFileWriter() {
    cancel();
}

bool SafeFileWriter::open(OpenMode mode) {
    if (isOpen() || (mode & ~(WriteOnly | Unbuffered)) != 0 || !(mode & WriteOnly)) {
        setErrorString(
            QCoreApplication::translate("chart", "the file can only be written whole, once"));
        return false;
    }
    failure_.clear();
    if (const QString reason = refusal(fileName_); !reason.isEmpty())
        return fail(reason);
    // Unbuffered, so that each write reaches the system at once and its failure is reported;
    // a write buffered in the file and failing at its close goes unreported.
    if (!file_.open(WriteOnly | Unbuffered))
        return fail(file_.errorString());
    buffer_.clear();
    filePos_ = extent_ = 0;
    return QIODevice::open(mode);
}

qint64 SafeFileWriter::readData(char*, qint64) {
    return -1;
}

qint64 SafeFileWriter::writeData(const char* data, qint64 size) {
    if (failed() || !file_.isOpen())
        return -1;
    if (held() + size < kHoldBytes) {
        buffer_.append(data, size);
        return size;
    }
    if (!flushHeld() || !writeThrough(data, size))
        return -1;
    return size;
}

bool SafeFileWriter::seek(qint64 pos) {
    if (failed() || !file_.isOpen() || !flushHeld())
        return false;
    if (!file_.seek(pos))
        return fail(file_.errorString());
    filePos_ = pos;
    return QIODevice::seek(pos);
}

bool SafeFileWriter::flushHeld() {
    if (buffer_.isEmpty())
        return true;
    const bool written = writeThrough(buffer_.constData(), held());
    buffer_.clear();
    return written;
}

bool SafeFileWriter::writeThrough(const char* data, qint64 size) {
    // A short write is followed by one for the rest, which then reports the system's reason
    // (a full disk, a file-size limit).
    while (size > 0) {
        const qint64 written = file_.write(data, size);
        if (written < 0)
            return fail(file_.errorString());
        if (written == 0)
            return fail(QCoreApplication::translate("chart", "the file took no more bytes"));
        data += written;
        size -= written;
        filePos_ += written;
        extent_ = std::max(extent_, filePos_);
    }
    return true;
}

bool SafeFileWriter::commit() {
    if (!isOpen())
        return fail(errorString().isEmpty()
                        ? QCoreApplication::translate("chart", "the file was not open")
                        : errorString());
    bool whole = flushHeld() && !failed();
    if (whole && file_.error() != QFileDevice::NoError)
        whole = fail(file_.errorString());
    if (whole) {
        // The size the file system has for the file must be every byte taken.
        struct stat written {};
        if (::fstat(file_.handle(), &written) != 0)
            whole = fail(systemReason(errno));
        else if (written.st_size != extent_)
            whole = fail(
                QCoreApplication::translate("chart", "the file holds %1 of the %2 bytes written")
                    .arg(written.st_size)
                    .arg(extent_));
    }
    // A disk that fails to store the data can say so only here.
    if (whole && ::fsync(file_.handle()) != 0 && !syncUnsupported(errno))
        whole = fail(systemReason(errno));
    // The target may have become something else while the file was written.
    if (whole) {
        if (const QString reason = refusal(fileName_); !reason.isEmpty())
            whole = fail(reason);
    }
    if (whole && !file_.commit())
        whole = fail(file_.errorString());
    if (!whole)
        cancel();
    QIODevice::close();
    return whole;
}

void SafeFileWriter::cancel() {
    if (file_.isOpen()) {
        file_.cancelWriting();
        file_.commit(); // with the write cancelled, this removes the temporary file
    }
    buffer_.clear();
    if (isOpen())
        QIODevice::close();
}

bool SafeFileWriter::fail(const QString& reason) {
    if (failure_.isEmpty()) {
        failure_ = reason;
        setErrorString(reason);
    }
    return false;
}

void showWriteError(QWidget* parent, const QString& fileName, const QString& reason) {
    QMessageBox box(QMessageBox::Critical, QCoreApplication::translate("chart", "Cannot save"),
                    QString(), QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("SaveErrorBox"));
    // Before the text, so that a file name is never parsed as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(QCoreApplication::translate("chart", "The file “%1” could not be written: %2.")
                    .arg(QDir::toNativeSeparators(fileName), reason));
    box.exec();
}

bool writeFileSafely(QWidget* parent, const QString& fileName,
                     const std::function<bool(QIODevice&)>& fill) {
    SafeFileWriter file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        showWriteError(parent, fileName, file.errorString());
        return false;
    }
    bool produced = false;
    try {
        produced = fill(file);
    } catch (const std::bad_alloc&) {
        file.cancel();
        showWriteError(
            parent, fileName,
            QCoreApplication::translate("chart", "there was not enough memory to produce it"));
        return false;
    }
    if (!produced) {
        // A failed write of the file itself explains more than the content's producer can.
        const QString reason =
            file.failed()
                ? file.errorString()
                : QCoreApplication::translate("chart", "the content could not be produced");
        file.cancel();
        showWriteError(parent, fileName, reason);
        return false;
    }
    if (!file.commit()) {
        showWriteError(parent, fileName, file.errorString());
        return false;
    }
    return true;
}

} // namespace chart
