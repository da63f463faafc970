#include "network/MulticastPort.h"

#include <QUdpSocket>

MulticastPort::~MulticastPort() = default;

bool SocketMulticastPort::joinGroup(QHostAddress const& group)
{
    return socket_.joinMulticastGroup(group);
}

qint64 SocketMulticastPort::writeDatagram(QByteArray const& datagram, QHostAddress const& group,
                                          quint16 port, QNetworkInterface const& via)
{
    // Also resets an interface chosen for an earlier datagram when `via` is invalid.
    socket_.setMulticastInterface(via);
    return socket_.writeDatagram(datagram, group, port);
}
