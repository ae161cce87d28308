// The application object: creates the forms, runs the event loop, and is the program's default
// error display: an exception that escapes an event handler run through handleExceptions() is
// shown in the error box and the event loop goes on. An allocation that fails anywhere in the
// handling of an event is caught where the event loop delivers the event and said in plain
// words; the program goes on with what it held.
#pragma once

#include "AppTranslations.h"
#include "ErrorBox.h"
#include "MemoryReserve.h"
#include "TerminationSignals.h"
#include "X11Closes.h"

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <memory>
#include <utility>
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

    // Shows the main window and runs the event loop until it is closed. Returns 0, or 128 plus the
    // signal's number when SIGINT, SIGTERM or SIGHUP ended it: they close the main window as the
    // user would (cancelling a run in progress), so that the program ends through its normal path.
    int run();

    // Runs an event handler. Qt's own frames must never be unwound by an exception, so an error
    // that leaves the handler is caught here, at the edge of the program's code, and shown.
    template <class Handler> static void handleExceptions(Handler&& handler) noexcept {
        try {
            std::forward<Handler>(handler)();
        } catch (...) {
            showException(std::current_exception());
        }
    }

    // The error box for an exception: nothing for a run the user cancelled, otherwise a modal
    // message box with the error icon, one OK button, the title() and the boxText() of the error.
    static void showException(std::exception_ptr error) noexcept;
    // The error box for a message, as for an error with that message.
    static void showError(const QString& message) noexcept;

    // The memory set aside for the window to go on with once an allocation has failed: given
    // back then, so that the window can paint and say so, and taken again when it can be. A
    // run starts only while it is held. Without this application object, always held.
    static bool takeMemoryReserve() noexcept;
    static void releaseMemoryReserve() noexcept;

    // Delivers the event; an exception out of its handling (a failed allocation above all) is
    // caught here, since unwinding through the event loop would end the program, and shown once
    // the event loop is back. A field the event was for keeps the text it had before it.
    bool notify(QObject* receiver, QEvent* event) override;

    // The program file's name without folder and extension, its first character unchanged and
    // the rest in lower case.
    static QString title();

    // The text the error box shows: the message with a full stop appended unless it is empty or
    // its last character's code is not above that of '.'.
    static QString boxText(const QString& message);

private:
    void endOnSignal(int signalNumber);
    // The error box kept for errors over the main window (its child), or null where a box of
    // its own is needed: another parent, or that box already up.
    ErrorBox* reusableErrorBox(QWidget* parent);
    // Shows the message of an exception that notify() caught, once the event loop runs again;
    // failures met meanwhile (a repaint that keeps failing) add no second box.
    void showLater(const QString& message);
    static QString outOfMemoryMessage(QObject* receiver);

    MemoryReserve reserve_;
    AppTranslations translations_;
    std::vector<std::unique_ptr<QWidget>> forms_;
    TerminationSignals termination_;
    X11Closes x11Closes_;
    int signalStatus_ = 0;
    QPointer<ErrorBox> errorBox_;
    bool errorPending_ = false;
};
