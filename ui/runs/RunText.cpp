/*
 * Turns a record's raw bytes into short display strings. The run's texts and messages pass through
 * shown(), which decodes them, replaces control characters and cuts; the other functions join its
 * results with names and translated words.
 */
#include "RunText.h"

#include "SessionFormat.h"

#include <QCoreApplication>

namespace run_text {

QString shown(std::string_view text, qsizetype maxChars) {
    // A character takes at most four bytes; what lies beyond those is never shown, and a long
    // text costs no more than a short one.
    const std::size_t maxBytes = static_cast<std::size_t>(maxChars) * 4 + 4;
    // For 100 characters the limit is 404 bytes. It can split a character, but the broken piece
    // decodes beyond the 100th place and is truncated below.
    const bool cut = text.size() > maxBytes;
    QString result =
        QString::fromUtf8(text.data(), static_cast<qsizetype>(cut ? maxBytes : text.size()));
    for (QChar& c : result) {
        // One unit replaces one unit, so the length stays the same: a line feed, 0x0A, becomes
        // 0x240A. Delete lies outside that range and has its own symbol.
        if (c.unicode() < 0x20)
            c = QChar(0x2400 + c.unicode());
        else if (c.unicode() == 0x7F)
            c = QChar(0x2421);
    }
    // If the 100th unit is the first half of a pair, 99 units are kept before the ellipsis.
    if (cut || result.size() > maxChars) {
        // Never half of a character that takes two UTF-16 units.
        result.truncate(result.at(maxChars - 1).isHighSurrogate() ? maxChars - 1 : maxChars);
        result += QChar(0x2026);
    }
    return result;
}

QString inputs(const model::RunRecord& record) {
    QStringList parts;
    for (std::size_t k = 0; k < record.texts.size(); ++k)
        parts << QString::fromLatin1(model::session::kTextNames[k].data(),
                                     static_cast<qsizetype>(model::session::kTextNames[k].size())) +
                     QLatin1Char(' ') + shown(record.texts[k]);
    return parts.join(QStringLiteral(", "));
}

QString runLine(const model::RunRecord& record) {
    return QCoreApplication::translate("RunText", "run %1: %2")
        .arg(record.number)
        .arg(inputs(record));
}

QString outcome(const model::RunRecord& record) {
    switch (record.outcome) {
    case model::RunOutcome::Ended:
        return QCoreApplication::translate("RunText", "ended");
    case model::RunOutcome::Error:
        return shown(record.message, 4 * kShownChars);
    case model::RunOutcome::Cancelled:
        return QCoreApplication::translate("RunText", "cancelled");
    case model::RunOutcome::Budget:
        return QCoreApplication::translate("RunText", "stopped by the point budget");
    }
    return {};
}

QString outcomeInFull(const model::RunRecord& record) {
    // An error needs no addition, since outcome() already returns its message.
    if (record.outcome == model::RunOutcome::Budget && !record.message.empty())
        return outcome(record) + QStringLiteral(": ") + shown(record.message, 4 * kShownChars);
    return outcome(record);
}

} // namespace run_text
