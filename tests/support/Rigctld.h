#pragma once

// Hamlib's rig server with its dummy rig, as the test's own child on a free
// loopback port: "rigctld -m 1 -P RIG", so that PTT can be read back too. The
// program drives it through Hamlib's NET rigctl model; the test reads the dummy
// rig independently through a socket of its own.

#include "tests/support/FreePort.h"

#include <QProcess>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

class Rigctld
{
public:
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

    // Sends one rigctl command and returns the first `lines` lines of its reply,
    // fewer when rigctld goes away. Nothing here has a deadline: a rigctld that
    // never answers is stopped by CTest's timeout.
    QStringList ask(QByteArray const& command, int lines = 1)
    {
        socket_.write(command + '\n');
        socket_.waitForBytesWritten(-1);
        QStringList reply;
        while (reply.size() < lines) {
            if (socket_.canReadLine())
                reply << QString::fromLatin1(socket_.readLine()).trimmed();
            else if (!socket_.waitForReadyRead(-1))
                break;
        }
        return reply;
    }

    // rigctld again on the same port after kill(), as an operator restarts
    // it: a fresh dummy rig, unkeyed on its own dial. Whether it listens.
    bool restart()
    {
        kill();
        run();
        return listening();
    }

    void kill()
    {
        socket_.abort();
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(-1);
        }
    }

private:
    void launch()
    {
        port_ = freePort();
        if (port_ != 0)
            run();
    }

    void run()
    {
        process_.start("rigctld",
                       {"-m", "1", "-T", "127.0.0.1", "-t", QString::number(port_), "-P", "RIG"});
        if (!process_.waitForStarted(-1))
            return;
        // Until it listens, or exits because the port was taken after all.
        while (process_.state() == QProcess::Running) {
            socket_.connectToHost(QHostAddress::LocalHost, port_);
            if (socket_.waitForConnected(-1))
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
