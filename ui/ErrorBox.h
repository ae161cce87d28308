// The program's error box: a modal message box with the error icon, one OK button (the default)
// and the program's title, showing a message as plain text, never as markup. A message longer
// than a box on the screen can show goes in a read-only text that scrolls, in the place of the
// label, and the box keeps within the screen's available area with OK in view. Ctrl+C copies the
// whole message, or the part selected in that text.
#pragma once

#include <QMessageBox>
#include <QString>

class MessageText;

class ErrorBox : public QMessageBox {
    Q_OBJECT
    Q_PROPERTY(QString message READ message)
public:
    explicit ErrorBox(QWidget* parent = nullptr);

    void setMessage(const QString& message);
    QString message() const { return message_; }

    // Whether a message goes in the scrolling text: by its length and its lines, measured
    // without laying it out, against the available area of the screen.
    bool scrolls() const { return scrolls_; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRect availableArea() const;
    bool fitsTheLabel(const QString& message) const;
    void placeText();
    void copy();

    MessageText* text_;
    QString message_;
    bool scrolls_ = false;
};
