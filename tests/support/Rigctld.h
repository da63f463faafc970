#pragma once

// Hamlib's rig server with its dummy rig, as the test's own child on a free
// loopback port: "rigctld -m 1 -P RIG", so that PTT can be read back too. The
// program drives it through Hamlib's NET rigctl model; the test reads the dummy
// rig independently through a socket of its own.

#include <QDeadlineTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

class Rigctld
{
public:
    // How long rigctld may take to come up and to answer one command on a
    // loaded machine: far more than it ever needs, never a hang.
    static constexpr int bound_ms = 60000;

    Rigctld()
    {
        // Another program may take the free port before rigctld binds it.
        for (int attempt = 0; attempt < 5 && !listening(); ++attempt)
            launch();
    }

    ~Rigctld() { kill(); }

    Rigctld(Rigctld const&) = delete;
    Rigctld& operator=(Rigctld const&) = delete;

    bool listening() const { return socket_.state() == QAbstractSocket::ConnectedState; }
    QString address() const { return QString{"127.0.0.1:%1"}.arg(port_); }

    // Sends one rigctl command and returns the first `lines` lines of its reply.
    QStringList ask(QByteArray const& command, int lines = 1)
    {
        socket_.write(command + '\n');
        socket_.waitForBytesWritten(bound_ms);
        QStringList reply;
        QDeadlineTimer deadline{bound_ms};
        while (reply.size() < lines && !deadline.hasExpired()) {
            if (socket_.canReadLine())
                reply << QString::fromLatin1(socket_.readLine()).trimmed();
            else
                socket_.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
        }
        return reply;
    }

    void kill()
    {
        socket_.abort();
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(bound_ms);
        }
    }

private:
    void launch()
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return;
        port_ = probe.serverPort();
        probe.close();

        process_.start("rigctld",
                       {"-m", "1", "-T", "127.0.0.1", "-t", QString::number(port_), "-P", "RIG"});
        if (!process_.waitForStarted(bound_ms))
            return;
        QDeadlineTimer deadline{bound_ms};
        while (!deadline.hasExpired() && process_.state() == QProcess::Running) {
            socket_.connectToHost(QHostAddress::LocalHost, port_);
            if (socket_.waitForConnected(1000))
                return;
            socket_.abort();
            QThread::msleep(20);
        }
        kill();
    }

    QProcess process_;
    QTcpSocket socket_;
    quint16 port_{0};
};
