#include "network/MessageServer.h"

#include <QHostAddress>
#include <QList>
#include <QLoggingCategory>
#include <QQueue>
#include <QSet>
#include <QTcpSocket>

#include <algorithm>
#include <exception>
#include <utility>

Q_LOGGING_CATEGORY(messageserver_velox, "messageserver.velox", QtWarningMsg)

// One accepted connection, the requests it sent that wait for the station, and
// the replies it is waiting for.
class MessageServer::Client : public QObject
{
    Q_OBJECT

public:
    Client(MessageServer* server, QObject* parent) : QObject(parent), server_(server) {}

    void setSocket(qintptr socketDescriptor);
    bool isConnected() const { return connected_; }
    bool awaits(qint64 id) const { return awaited_.contains(id); }
    // A reply went out or the station is done: the connection waits no more for id.
    void settled(qint64 id) { awaited_.remove(id); }
    bool hasWaiting() const { return !waiting_.isEmpty(); }
    // The oldest waiting request, now the station's: its replies reach this
    // connection.
    Message take();
    // The station is done with one of the requests of this connection it has.
    void handled(qint64 id);
    void send(Message const& message);
    void close();

public slots:
    void setConnected(bool connected) { connected_ = connected; }
    void onDisconnected();
    void readyRead();

private:
    // False when the client was dropped for this line.
    bool handleLine(QByteArray const& line);
    void drop(QString const& reason);

    QSet<qint64> awaited_; // ids whose reply this connection waits for
    struct Request
    {
        Message message;
        qsizetype bytes; // of its line
    };
    QQueue<Request> waiting_; // read, not yet given to the station
    // The requests the station has, each with the size of its line.
    QList<std::pair<qint64, qsizetype>> given_;
    // The waiting requests and those the station has. Counted per line, so a
    // peer that repeats an id cannot pass the bounds.
    int unhandled_requests_ = 0;
    qsizetype unhandled_bytes_ = 0;
    MessageServer* server_;
    QTcpSocket* socket_ = nullptr;
    bool connected_ = true;
    QByteArray input_; // received bytes not yet read as lines
};

void MessageServer::Client::setSocket(qintptr socketDescriptor)
{
    socket_ = new QTcpSocket(this);
    connect(socket_, &QTcpSocket::disconnected, this, &Client::onDisconnected);
    connect(socket_, &QTcpSocket::readyRead, this, &Client::readyRead);
    socket_->setSocketDescriptor(socketDescriptor, QAbstractSocket::ConnectedState,
                                 QIODevice::ReadWrite);
    // Lines are taken out as they arrive; what waits for its line end stays bounded.
    socket_->setReadBufferSize(maximumLineLength);
}

Message MessageServer::Client::take()
{
    Request const request = waiting_.dequeue();
    given_.append({request.message.id(), request.bytes});
    awaited_.insert(request.message.id());
    return request.message;
}

void MessageServer::Client::handled(qint64 id)
{
    auto const given = std::find_if(given_.begin(), given_.end(),
                                    [id](auto const& request) { return request.first == id; });
    if (given == given_.end())
        return;
    --unhandled_requests_;
    unhandled_bytes_ -= given->second;
    given_.erase(given);
}

void MessageServer::Client::send(Message const& message)
{
    if (!connected_ || !socket_)
        return;
    if (!socket_->isOpen()) {
        qCDebug(messageserver_velox) << "client socket isn't open";
        return;
    }
    QByteArray const json = message.toJson();
    settled(message.id());
    if (socket_->bytesToWrite() + json.size() + 1 > maximumOutgoingBytes) {
        qCDebug(messageserver_velox)
            << "MessageServer dropping client: more than" << maximumOutgoingBytes << "bytes unread";
        // Not an orderly close: that would wait for the peer to read it all.
        socket_->abort();
        server_->discard(this);
        return;
    }
    qCDebug(messageserver_velox) << "client writing" << json;
    socket_->write(json + '\n');
    socket_->flush();
}

void MessageServer::Client::close()
{
    if (!socket_)
        return;
    QTcpSocket* const socket = socket_;
    socket_ = nullptr;
    waiting_.clear();
    socket->close();
}

void MessageServer::Client::onDisconnected()
{
    qCDebug(messageserver_velox) << "MessageServer client disconnected";
    setConnected(false);
    server_->discard(this);
}

void MessageServer::Client::readyRead()
{
    qCDebug(messageserver_velox) << "MessageServer client readyRead";
    if (!socket_)
        return;
    if (!server_->accept_requests_) {
        input_.clear();
        socket_->skip(socket_->bytesAvailable());
        return;
    }
    input_ += socket_->readAll();
    QString const too_long = QString("Line too long: more than %1 bytes").arg(maximumLineLength);
    qsizetype start = 0;
    for (qsizetype end; socket_ && (end = input_.indexOf('\n', start)) >= 0; start = end + 1) {
        qsizetype const length = end - start - (end > start && input_[end - 1] == '\r' ? 1 : 0);
        if (length > maximumLineLength) {
            drop(too_long);
            return;
        }
        QByteArray const line = input_.mid(start, end - start).trimmed();
        if (!line.isEmpty() && !handleLine(line))
            return;
    }
    input_.remove(0, start);
    // The rest of a line whose end has not arrived yet, perhaps with its "\r".
    if (input_.size() > maximumLineLength + 1)
        drop(too_long);
}

bool MessageServer::Client::handleLine(QByteArray const& line)
{
    qCDebug(messageserver_velox) << "-> Client" << socket_->socketDescriptor() << line;
    Message request;
    try {
        request = Message::fromJson(line);
    } catch (std::exception const& e) {
        send(Message("API.ERROR", QString::fromUtf8(e.what())));
        return true;
    }
    // A negative id is kept: the peer asked for a reply that every connection reads.
    request.ensureId();
    if (unhandled_requests_ >= maximumPendingRequests) {
        drop(QString("Too many pending requests: more than %1").arg(maximumPendingRequests));
        return false;
    }
    if (unhandled_bytes_ + line.size() > maximumPendingBytes) {
        drop(QString("Too many pending requests: more than %1 bytes").arg(maximumPendingBytes));
        return false;
    }
    waiting_.enqueue({request, line.size()});
    ++unhandled_requests_;
    unhandled_bytes_ += line.size();
    server_->handOver();
    return true;
}

void MessageServer::Client::drop(QString const& reason)
{
    qCDebug(messageserver_velox) << "MessageServer dropping client:" << reason;
    send(Message("API.ERROR", reason));
    server_->discard(this);
}

MessageServer::MessageServer(QObject* parent) : QTcpServer(parent) {}

MessageServer::~MessageServer()
{
    closeAll();
    close();
}

int MessageServer::activeConnections() const
{
    return static_cast<int>(std::count_if(clients_.cbegin(), clients_.cend(),
                                          [](Client* c) { return c->isConnected(); }));
}

void MessageServer::setServer(QString const& host, quint16 port)
{
    if (!isListening()) {
        host_ = host;
        port_ = port;
        return;
    }
    if (host != host_ || port != port_) {
        closeAll();
        close();
    }
    host_ = host;
    port_ = port;
    start();
}

void MessageServer::setServerHost(QString const& host)
{
    setServer(host, port_);
}

void MessageServer::setServerPort(quint16 port)
{
    setServer(host_, port);
}

bool MessageServer::start()
{
    if (isListening()) {
        qCDebug(messageserver_velox) << "MessageServer already listening:" << host_ << port_;
        return false;
    }
    QHostAddress address;
    if (host_.isEmpty() || !address.setAddress(host_)) {
        qCDebug(messageserver_velox) << "MessageServer address invalid:" << host_ << port_;
        return false;
    }
    if (!port_) {
        qCDebug(messageserver_velox) << "MessageServer port invalid:" << host_ << port_;
        return false;
    }
    bool const listening = listen(address, port_);
    qCDebug(messageserver_velox) << "MessageServer listening:" << listening << host_ << port_;
    return listening;
}

void MessageServer::stop()
{
    closeAll();
    close();
}

void MessageServer::setAcceptRequests(bool accept)
{
    accept_requests_ = accept;
}

void MessageServer::requestTaken(qint64 id)
{
    if (!handed_ || handed_->id != id)
        return;
    taken_.append(*handed_);
    handed_.reset();
    handOver();
}

void MessageServer::requestHandled(qint64 id)
{
    // Counted off the connection that sent it, if that is still open; no
    // connection waits for its reply any longer. Of two taken requests with
    // one id, the later is done first: it ran inside the other.
    std::optional<Given> done;
    for (qsizetype i = taken_.size() - 1; i >= 0 && !done; --i) {
        if (taken_.at(i).id == id)
            done = taken_.takeAt(i);
    }
    if (!done && handed_ && handed_->id == id)
        done = std::exchange(handed_, std::nullopt);
    if (done && done->client)
        done->client->handled(id);
    for (Client* client : std::as_const(clients_))
        client->settled(id);
    handOver();
}

void MessageServer::handOver()
{
    if (handed_)
        return;
    for (qsizetype i = 0; i < clients_.size(); ++i) {
        Client* const client = clients_.at((turn_ + i) % clients_.size());
        if (!client->hasWaiting())
            continue;
        turn_ = (turn_ + i + 1) % clients_.size();
        Message const request = client->take();
        handed_ = Given{request.id(), client};
        emit message(request);
        return;
    }
}

void MessageServer::setMaxConnections(int n)
{
    max_connections_ = n >= 1 && n <= mostConnections ? n : mostConnections;
    pruneConnections();
}

void MessageServer::send(Message const& message)
{
    qint64 const id = message.id();
    for (Client* client : QList<Client*>(clients_)) {
        if (id < 1 || client->awaits(id))
            client->send(message);
    }
}

void MessageServer::incomingConnection(qintptr socketDescriptor)
{
    qCDebug(messageserver_velox) << "MessageServer incomingConnection" << socketDescriptor;
    auto* client = new Client(this, this);
    client->setSocket(socketDescriptor);
    if (activeConnections() >= max_connections_) {
        qCDebug(messageserver_velox)
            << "MessageServer connections full, dropping incoming connection";
        client->send(Message("API.ERROR", "Connections Full"));
        discard(client);
        return;
    }
    clients_.append(client);
}

void MessageServer::pruneConnections()
{
    while (activeConnections() > max_connections_)
        discard(clients_.constFirst());
}

void MessageServer::discard(Client* client)
{
    // The requests the station has are still counted off when handled; the rest go.
    if (handed_ && handed_->client == client)
        handed_->client = nullptr;
    for (Given& given : taken_) {
        if (given.client == client)
            given.client = nullptr;
    }
    clients_.removeOne(client);
    client->close();
    client->deleteLater();
}

void MessageServer::closeAll()
{
    for (Client* client : QList<Client*>(clients_))
        discard(client);
}

#include "MessageServer.moc"
