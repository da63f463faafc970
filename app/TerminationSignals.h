#pragma once

#include <QObject>

class QSocketNotifier;

// Turns the signals that end a session from outside (SIGTERM at shutdown or
// logout, SIGINT from a terminal, SIGHUP when the terminal goes) into a Qt
// signal on the thread that made this object, from its event loop. The handler
// itself only writes the signal's number into a pipe, which is all a signal
// handler may safely do; everything else runs as an ordinary slot.
//
// One object at a time: it installs the handlers for its life and puts the
// previous dispositions back when it goes.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    TerminationSignals(TerminationSignals const&) = delete;
    TerminationSignals& operator=(TerminationSignals const&) = delete;

signals:
    // Once for every signal delivered.
    void received(int signal_number);

private:
    void drain();

    int m_fds[2]{-1, -1};
    QSocketNotifier* m_notifier{nullptr};
};
