// SIGINT, SIGTERM and SIGHUP delivered on the event loop: the handler only writes the signal's
// number to a pipe (the self-pipe pattern), and a socket notifier turns it into received(). While
// an object lives its handlers are installed; the previous ones come back when it goes.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <csignal>
#include <memory>

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

signals:
    void received(int signalNumber);

private:
    void readPipe();

    int pipe_[2] = {-1, -1};
    struct sigaction previousInt_ {};
    struct sigaction previousTerm_ {};
    struct sigaction previousHup_ {};
    std::unique_ptr<QSocketNotifier> notifier_;
};
