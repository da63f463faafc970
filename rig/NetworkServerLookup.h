#pragma once

#include <QAbstractSocket>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <functional>
#include <utility>

// The server of a back end that reaches its rig through another program over
// TCP, from the text the user wrote: a host name or address with an optional
// ":port", an IPv6 address in square brackets with an optional ":port", or
// ":port" alone. An empty text, and a text without a host, keep
// `default_address`; a text without a port keeps `default_port`.
//
// Of the addresses the host resolves to, the first of `required_protocol`
// (IPv4Protocol, IPv6Protocol or AnyIPProtocol) is chosen. The port is checked
// before any lookup. Failures throw std::runtime_error with a text that names
// the problem ("network server lookup error: ..."), which becomes the rig
// failure reason.
//
// A host name is resolved with a blocking lookup on the calling thread (a
// literal address resolves to itself); `resolve` replaces that lookup.
using HostResolver = std::function<QList<QHostAddress>(QString const& host_name)>;

std::pair<QHostAddress, quint16>
network_server_lookup(QString query, quint16 default_port, QHostAddress const& default_address,
                      QAbstractSocket::NetworkLayerProtocol required_protocol,
                      HostResolver const& resolve = {});
