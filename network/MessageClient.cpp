/*
 * Sends messages as JSON datagrams to one API server over a private QUdpSocket subclass, and turns
 * its datagrams back into messages. Setting a name starts an asynchronous host lookup and clears
 * the address. Until the lookup returns, send queues messages. The result binds the socket, joins
 * a multicast group if needed, pings, and then flushes the queue in order. Each write goes through
 * one path that replaces oversized messages, skips a datagram identical to the previous one, and
 * routes multicast through the replaceable MulticastPort. A 15 s timer keeps pinging, but only
 * once an address and a non-zero port exist.
 */
#include "network/MessageClient.h"

#include "base/DriftingDateTime.h"
#include "network/MulticastPort.h"
#include "network/ServerAddress.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <QList>
#include <QLoggingCategory>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

#include <exception>

// QtWarningMsg keeps the qCDebug lines here silent unless logging rules enable the category.
Q_LOGGING_CATEGORY(messageclient_velox, "messageclient.velox", QtWarningMsg)

namespace {
constexpr int ping_interval_ms = 15'000;
}

class MessageClient::impl : public QUdpSocket
{
    Q_OBJECT

public:
    impl(MessageClient* owner, quint16 server_port);
    ~impl() override;

    void set_server_name(QString const& server_name);
    void send(Message const& message);
    void ping();

    MessageClient* owner_;
    quint16 server_port_;
    QTimer* ping_timer_;
    QHostAddress server_;
    int lookup_id_ = -1;
    QList<Message> pending_;
    QByteArray last_datagram_;
    std::unique_ptr<MulticastPort> multicast_;

private:
    void host_info_results(QHostInfo const& info);
    void write(Message const& message);
    void pending_datagrams();
};

MessageClient::impl::impl(MessageClient* owner, quint16 server_port)
    : QUdpSocket(owner), owner_(owner), server_port_(server_port), ping_timer_(new QTimer(this)),
      multicast_(std::make_unique<SocketMulticastPort>(*this))
{
    connect(ping_timer_, &QTimer::timeout, this, &impl::ping);
    ping_timer_->start(ping_interval_ms);
    connect(this, &QUdpSocket::readyRead, this, &impl::pending_datagrams);
    connect(this, &QUdpSocket::errorOccurred, this, [this](SocketError error) {
        // What an unreachable UDP port reports; nobody is listening yet.
        if (error != ConnectionRefusedError)
            emit owner_->error(errorString());
    });
}

MessageClient::impl::~impl()
{
    // Aborting keeps a late lookup result from calling back into an object being destroyed.
    if (lookup_id_ != -1)
        QHostInfo::abortHostLookup(lookup_id_);
    if (server_port_ && !server_.isNull())
        write(Message("CLOSE", ""));
}

void MessageClient::impl::set_server_name(QString const& server_name)
{
    // With the address null, send queues messages and ping stays silent until a new lookup
    // succeeds.
    server_.clear();
    if (lookup_id_ != -1) {
        QHostInfo::abortHostLookup(lookup_id_);
        lookup_id_ = -1;
    }
    if (!server_name.isEmpty())
        lookup_id_ = QHostInfo::lookupHost(server_name, this, &impl::host_info_results);
}

void MessageClient::impl::host_info_results(QHostInfo const& info)
{
    // Only the result of the lookup started last is used; any other id is ignored.
    if (info.lookupId() != lookup_id_)
        return;
    lookup_id_ = -1;
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
        emit owner_->error(QString("Host lookup failed: %1").arg(info.errorString()));
        // A failed lookup also drops every waiting message, so they are not sent to a later
        // address.
        pending_.clear();
        return;
    }
    server_ = info.addresses().constFirst();
    qCDebug(messageclient_velox) << "MessageClient Host:" << server_.toString()
                                 << "loopback:" << server_.isLoopback()
                                 << "multicast:" << server_.isMulticast();
    // The socket is closed first because a bound socket cannot bind again; port 0 lets the system
    // pick the local port.
    if (state() != UnconnectedState)
        close();
    bind(localAddressFor(server_), 0);
    if (server_.isMulticast())
        multicast_->joinGroup(server_);
    // The PING goes out before the queued messages, so the server hears the program first.
    ping();
    if (server_port_) {
        while (!pending_.isEmpty())
            write(pending_.takeFirst());
    }
}

void MessageClient::impl::send(Message const& message)
{
    if (!server_port_)
        return;
    if (!server_.isNull()) {
        write(message);
        return;
    }
    // Worked example: at 1000 waiting messages, the oldest is removed before appending, so the
    // queue stays at 1000.
    if (pending_.size() >= maximumPendingMessages) {
        qCWarning(messageclient_velox)
            << "MessageClient has no server address; dropping the oldest waiting message";
        pending_.removeFirst();
    }
    pending_.append(message);
}

void MessageClient::impl::write(Message const& message)
{
    if (!server_port_ || server_.isNull())
        return;
    QByteArray datagram = message.toJson();
    if (datagram.size() > maximumDatagramSize) {
        QString const text =
            QString("Message too large for a datagram: %1 bytes").arg(datagram.size());
        qCWarning(messageclient_velox) << text << "type:" << message.type();
        emit owner_->error(text);
        // The replacement keeps the original "_ID", so the peer can match the error to its
        // request.
        datagram = Message("API.ERROR", text, {{"_ID", message.params().value("_ID")}}).toJson();
    }
    // The same bytes twice in a row, with nothing between them, go out only once.
    if (datagram == last_datagram_)
        return;
    if (server_.isMulticast())
        multicast_->writeDatagram(datagram, server_, server_port_, {});
    else
        writeDatagram(datagram, server_, server_port_);
    last_datagram_ = datagram;
}

void MessageClient::impl::ping()
{
    if (!server_port_ || server_.isNull())
        return;
    write(Message("PING", "",
                  {{"NAME", QCoreApplication::applicationName()},
                   {"VERSION", QCoreApplication::applicationVersion()},
                   {"UTC", driftedCurrentMSecsSinceEpoch()}}));
}

void MessageClient::impl::pending_datagrams()
{
    while (hasPendingDatagrams()) {
        QNetworkDatagram const datagram = receiveDatagram();
        // An invalid datagram ends this round of reading; the rest wait for the next readyRead.
        if (!datagram.isValid())
            break;
        if (!isFromServer(datagram.senderAddress(), server_)) {
            qCDebug(messageclient_velox)
                << "MessageClient dropping a datagram from" << datagram.senderAddress().toString()
                << "not the server" << server_.toString();
            continue;
        }
        // A datagram that cannot be parsed becomes an error signal, and reading goes on with the
        // next one.
        try {
            emit owner_->message(Message::fromJson(datagram.data()));
        } catch (std::exception const& e) {
            emit owner_->error(
                QString("MessageClient exception: %1").arg(QString::fromUtf8(e.what())));
        }
    }
}

MessageClient::MessageClient(QString const& server_name, quint16 server_port, QObject* parent)
    : QObject(parent), m_(std::make_unique<impl>(this, server_port))
{
    m_->set_server_name(server_name);
}

MessageClient::~MessageClient()
{
    // The "CLOSE" goes out while this object is still whole.
    m_.reset();
}

QHostAddress MessageClient::server_host() const
{
    return m_->server_;
}

quint16 MessageClient::server_port() const
{
    return m_->server_port_;
}

void MessageClient::setMulticastPort(std::unique_ptr<MulticastPort> port)
{
    m_->multicast_ = std::move(port);
}

void MessageClient::set_server_name(QString const& server_name)
{
    m_->set_server_name(server_name);
}

void MessageClient::set_server_port(quint16 server_port)
{
    // The socket is not rebound and queued messages are not flushed; they wait for the next lookup
    // result.
    m_->server_port_ = server_port;
}

void MessageClient::send(Message const& message)
{
    m_->send(message);
}

#include "MessageClient.moc"
