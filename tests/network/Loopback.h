#pragma once

// Loopback peers for the network tests: what the clients talk to, and a recorder
// in place of the multicast side of a socket. Waits are bounds for a failing test
// on a loaded machine, never a measure of speed.

#include "network/MulticastPort.h"
#include "tests/support/QtPrinters.h"

#include <QCoreApplication>
#include <QEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>

#include <optional>
#include <vector>

inline constexpr int patience_ms = 20'000;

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

    // The next datagram that arrives, or none within the patience.
    std::optional<QNetworkDatagram> next()
    {
        (void)QTest::qWaitFor([this] { return socket.hasPendingDatagrams(); }, patience_ms);
        if (!socket.hasPendingDatagrams())
            return std::nullopt;
        QNetworkDatagram datagram = socket.receiveDatagram();
        last_sender = datagram.senderAddress();
        last_sender_port = datagram.senderPort();
        return datagram;
    }
    QByteArray nextData()
    {
        auto const datagram = next();
        return datagram ? datagram->data() : QByteArray("<nothing>");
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

// A program connected to a TCP server on loopback.
class TcpPeer
{
public:
    bool connectTo(quint16 port)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        return socket.waitForConnected(patience_ms);
    }
    void write(QByteArray const& bytes)
    {
        socket.write(bytes);
        socket.flush();
    }
    // The next line without its line feed; "<nothing>" when none came.
    QByteArray line()
    {
        (void)QTest::qWaitFor([this] { return socket.canReadLine(); }, patience_ms);
        if (!socket.canReadLine())
            return "<nothing>";
        return socket.readLine().chopped(1);
    }
    QJsonObject message() { return jsonObject(line()); }
    // True once the server has closed the connection and nothing is left to read.
    bool closedByServer()
    {
        (void)QTest::qWaitFor(
            [this] { return socket.state() == QAbstractSocket::UnconnectedState; }, patience_ms);
        return socket.state() == QAbstractSocket::UnconnectedState && !socket.canReadLine();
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
