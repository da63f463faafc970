#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QNetworkInterface>

class QUdpSocket;

// How a UDP client reaches a multicast group: joining the group and writing to it
// through a chosen network interface. A client uses its own socket for this; tests
// put a recorder in its place, so that no multicast traffic leaves the machine.
class MulticastPort
{
public:
    virtual ~MulticastPort();

    virtual bool joinGroup(QHostAddress const& group) = 0;
    // An invalid interface leaves the choice of interface to the system. Returns
    // the bytes written, or -1 on failure.
    virtual qint64 writeDatagram(QByteArray const& datagram, QHostAddress const& group,
                                 quint16 port, QNetworkInterface const& via) = 0;
};

// The multicast side of a client's own socket.
class SocketMulticastPort final : public MulticastPort
{
public:
    explicit SocketMulticastPort(QUdpSocket& socket) : socket_(socket) {}

    bool joinGroup(QHostAddress const& group) override;
    qint64 writeDatagram(QByteArray const& datagram, QHostAddress const& group, quint16 port,
                         QNetworkInterface const& via) override;

private:
    QUdpSocket& socket_;
};
