/*
 * Shows a message as short lines and maps what is selected back to the message's own characters.
 * setMessage() builds the shown text and, with it, two parallel tables: where each shown line
 * ends, and how far message index and position differ after it. messageIndex() looks positions up
 * there, and copying goes through selectedMessage(), so message_ and both tables must change
 * together.
 */
#include "MessageText.h"

#include <QMimeData>
#include <QTextCursor>
#include <algorithm>

namespace {

bool isLineBreak(QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator;
}

// Whether a cut before `at` would split a character: a surrogate pair, a base and its marks, or
// the parts an emoji joiner holds together.
bool insideACharacter(const QString& text, qsizetype at) {
    constexpr char16_t kJoiner = 0x200D;
    return text[at].isLowSurrogate() || text[at].isMark() || text[at] == QChar(kJoiner) ||
           text[at - 1] == QChar(kJoiner);
}

} // namespace

MessageText::MessageText(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
}

void MessageText::setMessage(const QString& message, int lineCharacters) {
    message_ = message;
    lineEnds_.clear();
    shifts_.clear();
    const qsizetype length = std::max(8, lineCharacters);
    const qsizetype n = message.size();
    QString shown;
    shown.reserve(n + n / length + 1);
    qsizetype shift = 0;
    // Each line end shown takes one position, whatever it stands for, so the running shift changes
    // by stoodFor - 1: 0 for a lone break, +1 for CR LF, -1 for a cut.
    const auto endLine = [&](qsizetype stoodFor) {
        lineEnds_.push_back(static_cast<int>(shown.size()));
        shown += QLatin1Char('\n');
        shift += stoodFor - 1;
        shifts_.push_back(shift);
    };
    for (qsizetype i = 0; i < n;) {
        const qsizetype limit = std::min(n, i + length);
        qsizetype end = i;
        while (end < limit && !isLineBreak(message[end]))
            ++end;
        // Tested at `limit` too: a line that exactly fills the length and is followed by a break
        // ends there, with no cut before it.
        if (end < n && isLineBreak(message[end])) {
            shown += QStringView(message).mid(i, end - i);
            const bool pair = message[end] == QLatin1Char('\r') && end + 1 < n &&
                              message[end + 1] == QLatin1Char('\n');
            endLine(pair ? 2 : 1);
            i = end + (pair ? 2 : 1);
            continue;
        }
        if (end == n) {
            shown += QStringView(message).mid(i);
            break;
        }
        // A cut: after the last blank in the line's second half, else between two characters.
        qsizetype cut = end;
        for (qsizetype k = end; k > i + length / 2; --k)
            if (message[k - 1] == QLatin1Char(' ')) {
                cut = k;
                break;
            }
        // Stopping at i + 1 leaves at least one character per line, so the loop moves on even
        // through a long run of marks.
        while (cut > i + 1 && insideACharacter(message, cut))
            --cut;
        shown += QStringView(message).mid(i, cut - i);
        endLine(0);
        i = cut;
    }
    setPlainText(shown);
}

// With lines of 8, "abcdefghij" is shown with a cut at position 8 and shift -1: position 9, the
// `i`, gives index 8, and position 8 itself still gives 8.
qsizetype MessageText::messageIndex(int position) const {
    // The line ends before the position; one at the position is where the line's text stops.
    const auto after = std::lower_bound(lineEnds_.begin(), lineEnds_.end(), position);
    const std::size_t before = static_cast<std::size_t>(after - lineEnds_.begin());
    return position + (before == 0 ? 0 : shifts_[before - 1]);
}

QString MessageText::selectedMessage() const {
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return {};
    const qsizetype from = messageIndex(cursor.selectionStart());
    const qsizetype to = messageIndex(cursor.selectionEnd());
    return message_.mid(from, to - from);
}

QMimeData* MessageText::createMimeDataFromSelection() const {
    auto* data = new QMimeData;
    data->setText(selectedMessage());
    return data;
}
