#include "network/TCPClient.h"

#include <QTcpSocket>

class TCPClient::impl : public QTcpSocket
{
    Q_OBJECT

public:
    explicit impl(TCPClient* owner) : owner_(owner) {}

    bool ensureConnected(QString const& host, port_type port, int msecs);

    TCPClient* owner_;
    QString host_;
    port_type port_ = 0;
};

bool TCPClient::impl::ensureConnected(QString const& host, port_type port, int msecs)
{
    if (host == host_ && port == port_) {
        if (state() == ConnectedState)
            return true;
    } else {
        // An orderly close: what is still buffered goes out first.
        disconnectFromHost();
        if (state() != UnconnectedState && !waitForDisconnected(msecs))
            abort();
    }
    // An attempt to this destination that is still under way is waited for again.
    if (state() != HostLookupState && state() != ConnectingState) {
        abort();
        host_ = host;
        port_ = port;
        connectToHost(host, port, ReadWrite);
    }
    return waitForConnected(msecs);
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
    if (m_->write(bytes) <= 0)
        return false;
    return m_->flush();
}

#include "TCPClient.moc"
