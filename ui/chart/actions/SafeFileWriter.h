// Writes a file whole or not at all, the one way the program writes its files: the content goes
// to a temporary file beside the target, which replaces the target only once every byte is known
// to be in it. Any failure (a full disk, a file-size limit, a short write, a target that is a
// folder, a named pipe or a device) leaves the earlier file byte for byte as it was, removes the
// temporary file and keeps the reason. A symbolic link is written through to its target.
#pragma once

#include <QIODevice>
#include <QSaveFile>
#include <QString>
#include <algorithm>
#include <functional>

class QWidget;

namespace chart {

// A write-only device that a producer fills, then commit() or cancel(). It may be filled on
// another thread than the one that opens and commits it, one thread at a time.
class SafeFileWriter : public QIODevice {
    Q_OBJECT
public:
    explicit SafeFileWriter(const QString& fileName, QObject* parent = nullptr);
    // A write that was not committed is cancelled.
    ~SafeFileWriter() override;

    // Only QIODevice::WriteOnly. False, with errorString() set, when the target is not a regular
    // file or its folder takes no new file.
    bool open(OpenMode mode) override;
    // Writes what is still held, checks that the file took every byte, syncs it and puts it in
    // place. False, with errorString() set, on any failure; the earlier file is then untouched.
    bool commit();
    // Drops the temporary file; the earlier file stays as it was.
    void cancel();

    // True once a write has failed; errorString() says why, and commit() will fail.
    bool failed() const { return !failure_.isEmpty(); }
    QString fileName() const { return fileName_; }

    bool seek(qint64 pos) override;
    qint64 size() const override { return std::max(extent_, filePos_ + held()); }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    qint64 held() const { return static_cast<qint64>(buffer_.size()); }
    bool writeThrough(const char* data, qint64 size);
    bool flushHeld();
    bool fail(const QString& reason);

    QString fileName_;
    QSaveFile file_;
    QByteArray buffer_;  // bytes taken but not yet handed to the file
    qint64 filePos_ = 0; // where the file's next byte goes
    qint64 extent_ = 0;  // the size the file must have once everything held is written
    QString failure_;
};

// Writes fileName through a SafeFileWriter with the content `fill` produces (false when it could
// not produce it), and shows a failure in an error box over parent that names the file and the
// reason. True when the file is complete in its place.
bool writeFileSafely(QWidget* parent, const QString& fileName,
                     const std::function<bool(QIODevice&)>& fill);

// The box that says the file could not be written, and why.
void showWriteError(QWidget* parent, const QString& fileName, const QString& reason);

} // namespace chart
