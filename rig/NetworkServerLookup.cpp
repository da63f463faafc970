/*
 * Parses a server text into host and port, then resolves the host and picks an address of the
 * required protocol. Every failure goes through fail, which throws. The port is validated before
 * the host is resolved, so a bad port never costs a lookup.
 */
#include "rig/NetworkServerLookup.h"

#include <QHostInfo>

#include <stdexcept>

namespace {

[[noreturn]] void fail(char const* problem)
{
    throw std::runtime_error{std::string{"network server lookup error: "} + problem};
}

// Only digits, at most 65535.
quint16 port_number(QString const& text)
{
    // The length check keeps texts such as "0000065535" out before toUInt; five digits can still
    // reach 99999, hence the range check.
    if (text.isEmpty() || text.size() > 5)
        fail("invalid port");
    for (auto const c : text)
        if (c < '0' || c > '9')
            fail("invalid port");
    auto const value = text.toUInt();
    if (value > 65535)
        fail("invalid port");
    return static_cast<quint16>(value);
}

QList<QHostAddress> host_addresses(QString const& host_name)
{
    return QHostInfo::fromName(host_name).addresses();
}

} // namespace

std::pair<QHostAddress, quint16>
network_server_lookup(QString query, quint16 default_port, QHostAddress const& default_address,
                      QAbstractSocket::NetworkLayerProtocol required_protocol,
                      HostResolver const& resolve)
{
    query = query.trimmed();
    if (query.isEmpty())
        return {default_address, default_port};

    QString host_name;
    qsizetype separator = -1;
    if (query.startsWith('[')) {
        auto const close = query.lastIndexOf(']');
        if (close >= 0) {
            // Example: "[::1]:4532" gives host "::1", and the port separator is the first ':'
            // after ']'.
            host_name = query.mid(1, close - 1);
            separator = query.indexOf(':', close);
        } else {
            // Without ']', a port is recognised only as a trailing ':'. Its empty port then fails
            // the port check.
            host_name = query.mid(1);
            if (query.endsWith(':'))
                separator = query.size() - 1;
        }
    } else {
        // The last ':' separates the port, so an IPv6 address must be bracketed to keep its
        // colons.
        separator = query.lastIndexOf(':');
        host_name = separator >= 0 ? query.left(separator) : query;
    }
    host_name = host_name.trimmed();

    auto const port =
        separator >= 0 ? port_number(query.mid(separator + 1).trimmed()) : default_port;
    // Example: ":4532" keeps the default address with port 4532.
    if (host_name.isEmpty())
        return {default_address, port};

    auto const addresses = resolve ? resolve(host_name) : host_addresses(host_name);
    if (addresses.isEmpty())
        fail("host name lookup failed");
    // Addresses are tried in resolver order. With an unsupported protocol, the first address
    // already throws.
    for (auto const& address : addresses) {
        switch (required_protocol) {
        case QAbstractSocket::IPv4Protocol:
        case QAbstractSocket::IPv6Protocol:
            if (address.protocol() == required_protocol)
                return {address, port};
            break;
        case QAbstractSocket::AnyIPProtocol:
            return {address, port};
        default:
            fail("invalid required protocol");
        }
    }
    // Reached only when no resolved address has the required protocol.
    fail("no suitable host address found");
}
