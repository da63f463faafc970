#pragma once

// The skeleton of a stand-in for a rig program that does not exist on Linux: a
// TCP server on a loopback port of its own, run on its own thread with
// blocking sockets, one connection at a time. A fake derives from it and turns
// the bytes a client sent into replies, keeping a transcript of the commands.
//
// The fake's state is shared between the test's thread and the server's; every
// access goes through lock(), which the server also holds while it answers.
// Commands that are not answered may still be on their way when the client's
// call returns: wait_until() waits for the fake to have seen them.
//
// hang_up() closes the client's connection from the server's side, as a rig
// program does when it ends, and the server goes on listening.
//
// A derived fake calls stop() in its own destructor, so that the server is
// gone before the fake's answers are.

#include <QByteArray>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>

template <class State> class FakeRigServer
{
public:
    // A locked view of the state, for one expression or one block.
    class Locked
    {
    public:
        Locked(std::mutex& mutex, State& state) : lock_{mutex}, state_{state} {}
        State* operator->() { return &state_; }
        State& operator*() { return state_; }

    private:
        std::unique_lock<std::mutex> lock_;
        State& state_;
    };

    virtual ~FakeRigServer() = default;

    // Starts listening on `address`; true once the port is open.
    bool start(QHostAddress const& address = QHostAddress{QHostAddress::LocalHost})
    {
        stopping_ = false;
        std::promise<quint16> listening;
        auto port = listening.get_future();
        thread_.reset(QThread::create([this, address, &listening] { serve(address, listening); }));
        thread_->start();
        port_ = port.get();
        return port_ != 0;
    }

    void stop()
    {
        stopping_ = true;
        if (thread_) {
            thread_->wait();
            thread_.reset();
        }
    }

    // Closes the connection that is open, or else the next one, and returns
    // once it is closed. A server that never gets a connection is stopped by
    // CTest's timeout.
    void hang_up()
    {
        hanging_up_ = true;
        while (hanging_up_)
            QThread::msleep(5);
    }

    quint16 port() const { return port_; }
    QString address() const { return QString{"127.0.0.1:%1"}.arg(port_); }

    Locked lock() { return Locked{mutex_, state_}; }

    // Waits until `condition` holds for the state and the transcript. There is
    // no deadline: a wait that never ends is stopped by CTest's timeout.
    template <class Condition> void wait_until(Condition condition)
    {
        for (;;) {
            {
                std::lock_guard lock{mutex_};
                if (condition(state_, transcript_))
                    return;
            }
            QThread::msleep(5);
        }
    }

    // The transcript once it holds at least `count` commands.
    QStringList transcript_of(qsizetype count)
    {
        wait_until([count](State const&, QStringList const& transcript) {
            return transcript.size() >= count;
        });
        return transcript();
    }

    // The commands received so far, as the fake writes them down.
    QStringList transcript()
    {
        std::lock_guard lock{mutex_};
        return transcript_;
    }
    int connections() const { return connections_; }

protected:
    // Called with the state locked and every byte of the connection not yet
    // consumed; takes whole commands from the front of `pending` and answers
    // them through `socket`. Returns false to drop the connection.
    virtual bool answer(State&, QByteArray& pending, QTcpSocket& socket) = 0;

    void note(QString const& command) { transcript_ << command; }

    static void send(QTcpSocket& socket, QByteArray const& bytes)
    {
        socket.write(bytes);
        socket.waitForBytesWritten(-1);
    }

    // Two writes with a pause between them, so that the client reads the first
    // part alone.
    static void send_split(QTcpSocket& socket, QByteArray const& bytes, qsizetype at)
    {
        send(socket, bytes.left(at));
        QThread::msleep(100);
        send(socket, bytes.mid(at));
    }

private:
    static constexpr int poll_ms = 20; // how soon a stop is noticed

    void serve(QHostAddress const& address, std::promise<quint16>& listening)
    {
        QTcpServer server;
        listening.set_value(server.listen(address, 0) ? server.serverPort() : 0);
        while (!stopping_) {
            if (!server.waitForNewConnection(poll_ms))
                continue;
            std::unique_ptr<QTcpSocket> socket{server.nextPendingConnection()};
            ++connections_;
            QByteArray pending;
            while (!stopping_ && socket->state() == QAbstractSocket::ConnectedState) {
                if (hanging_up_) {
                    socket->disconnectFromHost();
                    hanging_up_ = false;
                    break;
                }
                if (!socket->waitForReadyRead(poll_ms))
                    continue;
                pending += socket->readAll();
                std::lock_guard lock{mutex_};
                if (!answer(state_, pending, *socket)) {
                    socket->abort();
                    break;
                }
            }
        }
    }

    std::mutex mutex_;
    State state_;
    QStringList transcript_;
    std::unique_ptr<QThread> thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> hanging_up_{false};
    std::atomic<int> connections_{0};
    quint16 port_{0};
};
