#pragma once

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QSet>
#include <QString>
#include <QTcpServer>

// A loopback port that was free a moment ago, for a server the test names
// before it starts; 0 when none could be had. Another program may take it in
// between: a test that must be sure asks portListener() once its server should
// listen, and starts again on another port, as Rigctld does.
inline quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// Who listens for TCP connections on `port`, on any address.
enum class PortListener { Nobody, ThisProcess, AnotherProgram };

namespace port_listener_detail {

// The socket inodes of the listening rows of a /proc/net/tcp table on `port`.
inline QSet<QString> listeningInodes(QString const& table, quint16 port)
{
    QSet<QString> inodes;
    QFile file{table};
    if (!file.open(QIODevice::ReadOnly))
        return inodes;
    file.readLine(); // the column headings
    constexpr auto listening = "0A";
    while (!file.atEnd()) {
        auto const columns = QString::fromLatin1(file.readLine()).simplified().split(' ');
        // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode
        if (columns.size() < 10 || columns[3] != listening)
            continue;
        bool parsed = false;
        if (columns[1].section(':', -1).toUShort(&parsed, 16) == port && parsed)
            inodes.insert(columns[9]);
    }
    return inodes;
}

} // namespace port_listener_detail

// Reads the kernel's tables of listening sockets and this process's open
// descriptors (Linux only).
inline PortListener portListener(quint16 port)
{
    using port_listener_detail::listeningInodes;
    auto const inodes =
        listeningInodes("/proc/net/tcp", port) + listeningInodes("/proc/net/tcp6", port);
    if (inodes.isEmpty())
        return PortListener::Nobody;
    QDir const descriptors{"/proc/self/fd"};
    for (auto const& descriptor : descriptors.entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
        auto const target = descriptor.symLinkTarget();
        auto const name = target.section('/', -1);
        if (name.startsWith("socket:[") && inodes.contains(name.mid(8).chopped(1)))
            return PortListener::ThisProcess;
    }
    return PortListener::AnotherProgram;
}
