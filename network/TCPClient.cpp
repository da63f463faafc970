#include "network/TCPClient.h"

#include <QTcpSocket>
#include <QTimer>

namespace {

// What a logger may send before it is read (and discarded).
constexpr qint64 readBufferBytes = 4096;
// How long a connection left behind may take to send what it still holds.
constexpr int lingerMs = 30'000;

} // namespace

class TCPClient::impl
{
public:
    explicit impl(TCPClient* owner) : owner_(owner) {}
    ~impl() { delete socket_; }

    bool ensureConnected(QString const& host, port_type port, int msecs);
    QTcpSocket* socket() const { return socket_; }

private:
    void replaceSocket();

    TCPClient* owner_;
    QTcpSocket* socket_ = nullptr;
    QString host_;
    port_type port_ = 0;
};

void TCPClient::impl::replaceSocket()
{
    if (QTcpSocket* const old = socket_) {
        // An orderly close in the background: what is still buffered goes out
        // first, and nobody waits for it.
        QObject::connect(old, &QTcpSocket::disconnected, old, &QObject::deleteLater);
        QTimer::singleShot(lingerMs, old, [old] {
            old->abort();
            old->deleteLater();
        });
        old->disconnectFromHost();
        if (old->state() == QAbstractSocket::UnconnectedState)
            old->deleteLater();
    }
    socket_ = new QTcpSocket(owner_);
    socket_->setReadBufferSize(readBufferBytes);
    QTcpSocket* const socket = socket_;
    QObject::connect(socket, &QTcpSocket::readyRead, socket,
                     [socket] { socket->skip(socket->bytesAvailable()); });
}

bool TCPClient::impl::ensureConnected(QString const& host, port_type port, int msecs)
{
    if (!socket_ || host != host_ || port != port_) {
        replaceSocket();
        host_ = host;
        port_ = port;
    } else if (socket_->state() == QAbstractSocket::ConnectedState) {
        return true;
    }
    // An attempt to this destination that is still under way is waited for again.
    if (socket_->state() != QAbstractSocket::HostLookupState &&
        socket_->state() != QAbstractSocket::ConnectingState) {
        socket_->abort();
        socket_->connectToHost(host, port, QIODevice::ReadWrite);
    }
    return socket_->waitForConnected(msecs);
}

TCPClient::TCPClient(QObject* parent) : QObject(parent), m_(std::make_unique<impl>(this)) {}

TCPClient::~TCPClient() = default;

bool TCPClient::ensureConnected(QString const& host, port_type port, int msecs)
{
    return m_->ensureConnected(host, port, msecs);
}

bool TCPClient::sendNetworkMessage(QString const& host, port_type port, QByteArray const& message,
                                   bool crlf, int msecs)
{
    if (!ensureConnected(host, port, msecs))
        return false;
    QByteArray const bytes = crlf ? message + "\r\n" : message;
    if (m_->socket()->write(bytes) <= 0)
        return false;
    return m_->socket()->flush();
}
