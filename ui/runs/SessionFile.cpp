/*
 * Loads a session file in stages: checks on the path, a bounded read into memory, then parsing by
 * model::readSession. Each failure handled here goes through one lambda, which writes the full
 * sentence to the caller's error text and returns nothing.
 */
#include "SessionFile.h"

#include "SessionError.h"
#include "SessionFormat.h"
#include "SessionReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <string_view>

namespace session_file {

QString suffix() {
    return QStringLiteral("ctm");
}

// `error` must point to a string, since a refusal writes through it; on success it is left
// untouched.
std::optional<model::Session> read(const QString& path, QString* error) {
    const auto refuse = [&](const QString& reason) -> std::optional<model::Session> {
        *error =
            QCoreApplication::translate("SessionFile", "The session “%1” could not be opened: %2.")
                .arg(QDir::toNativeSeparators(path), reason);
        return std::nullopt;
    };
    const QFileInfo info(path);
    if (info.isDir())
        return refuse(QCoreApplication::translate("SessionFile", "it is a folder"));
    // A pipe or a device could keep the reader waiting, or never end.
    if (info.exists() && !info.isFile())
        return refuse(QCoreApplication::translate("SessionFile", "it is not a regular file"));
    // A missing file has size 0 and passes this check, so open() below supplies the reason. The
    // shift turns bytes into whole MiB: 3145728 >> 20 is 3.
    if (info.size() > static_cast<qint64>(model::session::kMaxBytes))
        return refuse(QCoreApplication::translate(
                          "SessionFile", "it is larger than %1 MiB, the most a session file holds")
                          .arg(model::session::kMaxBytes >> 20));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(file.errorString());
    // One byte past the limit, so that a file that grew meanwhile is refused for its size.
    const QByteArray bytes = file.read(static_cast<qint64>(model::session::kMaxBytes) + 1);
    // A read that fails midway can still return bytes, so the error state is checked before they
    // are parsed.
    if (file.error() != QFileDevice::NoError)
        return refuse(file.errorString());
    try {
        return model::readSession(
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    } catch (const model::SessionError& e) {
        return refuse(QString::fromUtf8(e.what()));
    }
}

} // namespace session_file
