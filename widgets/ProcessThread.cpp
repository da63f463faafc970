/*
 * Holds at most one process; replacing it, or destroying this object, ends and deletes the one
 * held first.
 */
#include "widgets/ProcessThread.h"

#include <QProcess>

ProcessThread::ProcessThread(QObject* parent) : QThread{parent} {}

ProcessThread::~ProcessThread()
{
    setProcess(nullptr);
}

void ProcessThread::setProcess(QProcess* process, int msecs)
{
    if (m_process) {
        // Closed only when it has not finished by itself within msecs.
        if (!m_process->waitForFinished(msecs))
            m_process->close();
        delete m_process;
        m_process = nullptr;
    }
    if (process) {
        process->moveToThread(this);
        m_process = process;
    }
}
