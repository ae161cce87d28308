/*
 * Finds the last trailer by text search, reads the object numbers and the old cross-reference
 * offset around it, and copies the information dictionary with one more entry. The copy keeps its
 * object number and goes after the unchanged original bytes, followed by a one-entry
 * cross-reference table and a new trailer. A missing piece gives nothing, before any output is
 * built.
 */
#include "PdfSubject.h"

#include <QRegularExpression>

namespace chart {

namespace {

// A PDF text string: UTF-16BE with its byte order mark, in hex, so nothing needs escaping.
QByteArray textString(const QString& text) {
    QByteArray hex = "<FEFF";
    for (const QChar c : text)
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex + '>';
}

std::optional<qint64> number(const QString& text, const QString& pattern) {
    const QRegularExpressionMatch match = QRegularExpression(pattern).match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = match.captured(1).toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace

std::optional<QByteArray> withPdfSubject(const QByteArray& pdf, const QString& subject) {
    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    const qsizetype startXrefAt = pdf.lastIndexOf("startxref");
    // Also covers a missing startxref, since -1 is below any trailer position.
    if (trailerAt < 0 || startXrefAt < trailerAt)
        return std::nullopt;
    const QString trailer = QString::fromLatin1(pdf.mid(trailerAt, startXrefAt - trailerAt));
    const QString tail = QString::fromLatin1(pdf.mid(startXrefAt));
    const auto size = number(trailer, QStringLiteral("/Size\\s+(\\d+)"));
    const auto info = number(trailer, QStringLiteral("/Info\\s+(\\d+)\\s+0\\s+R"));
    const auto root = number(trailer, QStringLiteral("/Root\\s+(\\d+)\\s+0\\s+R"));
    const auto previous = number(tail, QStringLiteral("startxref\\s+(\\d+)"));
    if (!size || !info || !root || !previous)
        return std::nullopt;

    // The information dictionary as first written, to be written again with the subject added.
    const QByteArray objectStart = QByteArray::number(*info) + " 0 obj";
    qsizetype at = -1;
    // The match must begin a line: for object 2, "2 0 obj" also occurs inside "12 0 obj", where
    // the byte before it is '1'.
    for (qsizetype from = 0; (at = pdf.indexOf(objectStart, from)) > 0; from = at + 1)
        if (pdf[at - 1] == '\n' || pdf[at - 1] == '\r')
            break;
    if (at <= 0)
        return std::nullopt;
    const qsizetype bodyAt = at + objectStart.size();
    const qsizetype endAt = pdf.indexOf("endobj", bodyAt);
    if (endAt < 0)
        return std::nullopt;
    QByteArray body = pdf.mid(bodyAt, endAt - bodyAt);
    const qsizetype dictionaryEnd = body.lastIndexOf(">>");
    if (dictionaryEnd < 0)
        return std::nullopt;
    body.insert(dictionaryEnd, "/Subject " + textString(subject) + '\n');

    QByteArray out = pdf;
    if (!out.endsWith('\n'))
        out += '\n';
    const qsizetype objectAt = out.size();
    out += objectStart + body + "endobj\n";
    const qsizetype xrefAt = out.size();
    // Each entry must be exactly 20 bytes, hence the padded offset and the space before the
    // newline: offset 1234 gives "0000001234 00000 n ".
    out += "xref\n" + QByteArray::number(*info) + " 1\n" +
           QByteArray::number(objectAt).rightJustified(10, '0') + " 00000 n \n";
    // /Prev leads readers to the earlier table for every other object; /Size stays, as no new
    // object number is used.
    out += "trailer\n<<\n/Size " + QByteArray::number(*size) + "\n/Info " +
           QByteArray::number(*info) + " 0 R\n/Root " + QByteArray::number(*root) + " 0 R\n/Prev " +
           QByteArray::number(*previous) + "\n>>\nstartxref\n" + QByteArray::number(xrefAt) +
           "\n%%EOF\n";
    return out;
}

} // namespace chart
