#pragma once

#include <QThread>

class QProcess;

// A thread that owns an external process: the process lives in this thread and
// is ended and deleted when it is replaced or the thread object goes.
class ProcessThread : public QThread
{
    Q_OBJECT

public:
    explicit ProcessThread(QObject* parent = nullptr);
    ~ProcessThread() override;

    // Ends the process held so far (waiting up to msecs for it to finish by
    // itself), then takes process, when not null, into this thread.
    void setProcess(QProcess* process, int msecs = 1000);

private:
    QProcess* m_process = nullptr;
};
