// A read-only text that scrolls, for a message of any length and any script: it is shown cut into
// short lines (at the message's own line breaks, else after a blank or between two characters,
// never inside one), so that only the lines in view are laid out. A text laid out as one long
// line takes time that grows with the square of its length. Copying a selection gives the
// message's own characters, without the cuts.
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <vector>

class MessageText : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MessageText(QWidget* parent = nullptr);

    // Shows `message` in lines of at most `lineCharacters` characters.
    void setMessage(const QString& message, int lineCharacters);
    QString message() const { return message_; }
    // The part of the message that the selection covers.
    QString selectedMessage() const;

protected:
    QMimeData* createMimeDataFromSelection() const override;

private:
    qsizetype messageIndex(int position) const;

    QString message_;
    // The line ends of the text shown, by position, and what each stands for: the message's own
    // line break of one or two characters, or a cut (none).
    std::vector<int> lineEnds_;
    std::vector<qsizetype> shifts_; // message index minus position, after each line end
};
