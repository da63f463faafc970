#pragma once

#include <QHostAddress>

// How a UDP client that talks with one configured server keeps to that server:
// which local address its socket binds to, and which datagrams it acts on.

// Loopback for a loopback server, so that nothing beyond this machine can reach
// the socket; for another unicast server the address of the interface that the
// system routes to it by (any address when it has no route); any address for a
// multicast group, whose members answer from their own addresses.
QHostAddress localAddressFor(QHostAddress const& server);

// Whether a datagram from `sender` is the server's: for a unicast server its
// address must be the sender's (the port plays no part); for a multicast group,
// whose members are not known beforehand, every sender is.
bool isFromServer(QHostAddress const& sender, QHostAddress const& server);
