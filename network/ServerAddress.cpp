#include "network/ServerAddress.h"

#include <QUdpSocket>

QHostAddress localAddressFor(QHostAddress const& server)
{
    bool const v6 = server.protocol() == QAbstractSocket::IPv6Protocol;
    if (server.isLoopback())
        return v6 ? QHostAddress::LocalHostIPv6 : QHostAddress::LocalHost;
    QHostAddress const any = v6 ? QHostAddress::AnyIPv6 : QHostAddress::AnyIPv4;
    if (server.isMulticast() || server.isNull())
        return any;
    // Connecting a UDP socket sends nothing; it only asks the system for a route,
    // whose source address the socket then has.
    QUdpSocket probe;
    probe.connectToHost(server, 9);
    if (probe.state() != QAbstractSocket::ConnectedState || probe.localAddress().isNull())
        return any;
    return probe.localAddress();
}

bool isFromServer(QHostAddress const& sender, QHostAddress const& server)
{
    if (server.isMulticast())
        return true;
    return sender.isEqual(server, QHostAddress::TolerantConversion);
}
