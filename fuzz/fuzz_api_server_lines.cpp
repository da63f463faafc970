// Arbitrary bytes from a TCP peer of the JSON API: the MessageServer reads them as
// lines on a real loopback connection. Each input is sent on a connection of its
// own, followed by a line that ends the input and a request that marks its end;
// the input is done when the marker arrives or the server drops the connection.

#include "fuzz/FuzzEnvironment.h"
#include "network/MessageServer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHostAddress>
#include <QMetaObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

MessageServer* server = nullptr;
quint16 port = 0;
bool marker_arrived = false;

QString const marker_type = "FUZZ.END";

// Listens on 127.0.0.1 at a port found free just before.
quint16 start_on_free_port(MessageServer& s)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            continue;
        quint16 const free_port = probe.serverPort();
        probe.close();
        s.setServer("127.0.0.1", free_port);
        if (s.start())
            return free_port;
    }
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::start_qt_application();
    server = new MessageServer;
    server->setMaxConnections(0);
    port = start_on_free_port(*server);
    if (port == 0)
        std::abort();
    // Each request is answered and handed back as handled later, as the station
    // does, so that the server gives the next.
    QObject::connect(server, &MessageServer::message, [](Message const& message) {
        if (message.type() == marker_type)
            marker_arrived = true;
        else
            server->send(Message("REPLY", "", {{"_ID", message.id()}}));
        QMetaObject::invokeMethod(
            server, [id = message.id()] { server->requestHandled(id); }, Qt::QueuedConnection);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, port);
    if (!peer.waitForConnected(-1))
        std::abort();
    marker_arrived = false;
    peer.write(reinterpret_cast<char const*>(data), qint64(size));
    peer.write("\n{\"type\":\"FUZZ.END\"}\n");
    while (!marker_arrived && peer.state() == QAbstractSocket::ConnectedState) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        peer.waitForReadyRead(0);
    }
    peer.disconnectFromHost();
    while (server->activeConnections() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
