#pragma once

#include <QHostAddress>
#include <QTcpServer>

// A loopback port that was free a moment ago, for a server the test names
// before it starts; 0 when none could be had. Another program may take it in
// between: a test that must be sure retries, as Rigctld does.
inline quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}
