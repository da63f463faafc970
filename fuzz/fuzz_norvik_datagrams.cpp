// Arbitrary datagrams from a NORVIK server: the NorvikMessageClient reads them from
// its socket on a real loopback link, with requests enabled. Each input is sent
// as one datagram, followed by a Location request that marks its end.

#include "fuzz/FuzzEnvironment.h"
#include "network/NetworkMessage.h"
#include "network/NorvikMessageClient.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QUdpSocket* server = nullptr;
QHostAddress client_address;
quint16 client_port = 0;
QString last_location;

void wait_for(auto const& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Reads what the client has sent; the first datagram tells where it listens.
void drain_server()
{
    while (server->hasPendingDatagrams()) {
        QNetworkDatagram const datagram = server->receiveDatagram();
        client_address = datagram.senderAddress();
        client_port = datagram.senderPort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::start_qt_application();
    server = new QUdpSocket;
    if (!server->bind(QHostAddress::LocalHost, 0))
        std::abort();
    auto* client =
        new NorvikMessageClient("skyloom", "1.0", "", "127.0.0.1", server->localPort(), {}, 1);
    client->enable(true);
    QObject::connect(client, &NorvikMessageClient::location,
                     [](QString const& location) { last_location = location; });
    wait_for([] {
        drain_server();
        return client_port != 0;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    static quint64 inputs = 0;
    QString const marker = QString("end of input %1").arg(++inputs);
    QByteArray end;
    {
        NetworkMessage::Builder out(&end, NetworkMessage::Location, "server", 2);
        out << marker.toUtf8();
    }
    server->writeDatagram(reinterpret_cast<char const*>(data), qint64(size), client_address,
                          client_port);
    server->writeDatagram(end, client_address, client_port);
    wait_for([&] { return last_location == marker; });
    drain_server();
    return 0;
}
