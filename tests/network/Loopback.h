#pragma once

// Loopback peers for the network tests: what the clients talk to, and a recorder
// in place of the multicast side of a socket. Every wait is for something the
// test expects to happen, and has no deadline: a loaded machine only makes it
// longer, and one that never ends is stopped by CTest's timeout.

#include "network/MulticastPort.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WaitUntil.h"

#include <QCoreApplication>
#include <QEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QTcpSocket>
#include <QUdpSocket>

#include <vector>

// Runs deferred deletions, as the event loop would by now.
inline void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline QJsonObject jsonObject(QByteArray const& json)
{
    return QJsonDocument::fromJson(json).object();
}

// A UDP socket on 127.0.0.1 standing in for a server.
class UdpPeer
{
public:
    UdpPeer() { socket.bind(QHostAddress::LocalHost, 0); }

    quint16 port() const { return socket.localPort(); }

    // The contents of the next datagram that arrives.
    QByteArray nextData()
    {
        waitUntil([this] { return socket.hasPendingDatagrams(); });
        QNetworkDatagram const datagram = socket.receiveDatagram();
        last_sender = datagram.senderAddress();
        last_sender_port = datagram.senderPort();
        return datagram.data();
    }

    // Sends to whoever sent the last datagram received.
    void answer(QByteArray const& datagram)
    {
        socket.writeDatagram(datagram, last_sender, last_sender_port);
    }

    // Puts a marker behind everything sent to this peer so far; reading it back
    // next shows that nothing else arrived.
    void mark()
    {
        QUdpSocket marker;
        marker.writeDatagram(markerBytes(), QHostAddress::LocalHost, port());
    }
    static QByteArray markerBytes() { return "<marker>"; }

    QUdpSocket socket;
    QHostAddress last_sender;
    quint16 last_sender_port = 0;
};

// Sends one datagram from a socket of its own bound to `from`, another loopback
// address standing in for another host.
inline void sendFrom(QHostAddress const& from, QByteArray const& datagram, QHostAddress const& to,
                     quint16 port)
{
    QUdpSocket socket;
    socket.bind(from, 0);
    socket.writeDatagram(datagram, to, port);
}

// A program connected to a TCP server on loopback.
class TcpPeer
{
public:
    bool connectTo(quint16 port)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        return socket.waitForConnected(-1);
    }
    void write(QByteArray const& bytes)
    {
        socket.write(bytes);
        socket.flush();
    }
    // The next line, without its line feed.
    QByteArray line()
    {
        waitUntil([this] { return socket.canReadLine(); });
        return socket.readLine().chopped(1);
    }
    QJsonObject message() { return jsonObject(line()); }
    // True once the server has closed the connection and nothing is left to read.
    bool closedByServer()
    {
        waitUntil([this] { return socket.state() == QAbstractSocket::UnconnectedState; });
        return !socket.canReadLine();
    }

    QTcpSocket socket;
};

// Records what a client writes to a multicast group instead of sending it.
class RecordingMulticastPort final : public MulticastPort
{
public:
    struct Write
    {
        QByteArray datagram;
        QHostAddress group;
        quint16 port;
        QString interface; // empty: the system's choice
    };
    struct Record
    {
        std::vector<QHostAddress> joined;
        std::vector<Write> writes;
        qint64 result = 0; // 0: the datagram's size
    };

    explicit RecordingMulticastPort(Record& record) : record_(record) {}

    bool joinGroup(QHostAddress const& group) override
    {
        record_.joined.push_back(group);
        return true;
    }
    qint64 writeDatagram(QByteArray const& datagram, QHostAddress const& group, quint16 port,
                         QNetworkInterface const& via) override
    {
        record_.writes.push_back({datagram, group, port, via.isValid() ? via.name() : QString()});
        return record_.result ? record_.result : datagram.size();
    }

private:
    Record& record_;
};
