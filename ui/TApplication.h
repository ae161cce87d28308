// The application object: creates the forms, runs the event loop, and is the program's default
// error display: an exception that escapes an event handler is shown in a modal message box and
// the event loop goes on.
#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>
#include <exception>
#include <memory>
#include <vector>

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    // Creates a form into ref; the first form created is the main window. The application owns it.
    template <class Form> void createForm(Form*& ref) {
        auto form = std::make_unique<Form>();
        ref = form.get();
        forms_.push_back(std::move(form));
    }

    // Shows the main window and runs the event loop until it is closed.
    int run();

    bool notify(QObject* receiver, QEvent* event) override;

    // The program file's name without folder and extension, its first character unchanged and
    // the rest in lower case.
    QString title() const;

    // The text the error box shows: the message with a full stop appended unless it is empty or
    // its last character's code is not above that of '.'.
    static QString boxText(const QString& message);

private:
    void showException(const std::exception& error);

    std::vector<std::unique_ptr<QWidget>> forms_;
};
