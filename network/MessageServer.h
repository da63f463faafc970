#pragma once

#include "engine/Message.h"

#include <QList>
#include <QString>
#include <QTcpServer>

#include <optional>

// The TCP side of the JSON API: other programs connect and exchange Messages, one
// compact JSON object per line ("\n", a trailing "\r" is accepted) in each direction.
//
// Every request line becomes a Message, emitted by `message` in its turn (see
// below). A request without a non-zero "_ID" is stamped with a fresh one; once
// the station is given it, the connection that sent it is remembered under that
// id until a message with the same id is sent back: `send`
// writes a message with a positive id only to the connections waiting for it, and
// one with an id below 1 to every connection, so the reply to a request that
// gave a negative id reaches every connection.
//
// A connection stops waiting for a request once the station has handled it
// (`requestHandled`), whether or not a reply went out.
//
// The station is given requests one at a time: `message` is emitted for the
// next request only once the station has taken the one before
// (`requestTaken`, as it starts on it) or handled it, and the connections with
// requests waiting take turns, each with its own in the order it sent them.
// What waits is held here, per connection, and goes with its connection when
// that is dropped or closes. So however many peers send, and however often they
// connect again, the station's thread has at most one request of this server in
// its queue, and whatever else it has to do, its timers too, runs between two
// requests. A request the station has taken and not yet handled (one that
// opened a box, say, and waits in its event loop) holds up no other: the next
// is given meanwhile, and its replies still reach its connection.
//
// The server protects itself from its peers: while requests are not accepted,
// what a connection sends is read and discarded unparsed; an unreadable line is
// answered with an "API.ERROR" line and reading goes on; a connection beyond the
// limit, one that sends a line longer than maximumLineLength or keeps more than
// maximumPendingRequests requests or maximumPendingBytes of them unhandled by the
// station (waiting here or being handled; every line counts, whatever its id) is
// sent an "API.ERROR" line and dropped; one that leaves more than
// maximumOutgoingBytes unread is dropped. Closed connections are deleted.
//
// Lives on the network thread; it is driven through queued calls only.
class MessageServer : public QTcpServer
{
    Q_OBJECT

public:
    static constexpr qsizetype maximumLineLength = 65536;
    static constexpr int maximumPendingRequests = 1000;
    static constexpr qsizetype maximumPendingBytes = 1024 * 1024;
    static constexpr qint64 maximumOutgoingBytes = 4 * 1024 * 1024;
    // The most connections open at once, whatever limit is set (the settings
    // offer 1 to 100; 0 means this many).
    static constexpr int mostConnections = 100;

    explicit MessageServer(QObject* parent = nullptr);
    ~MessageServer() override;

    // Connections that are open.
    int activeConnections() const;

public slots:
    // Stores the address; while listening, a changed one closes every connection
    // and listens anew. The host must be an IP address literal.
    void setServer(QString const& host, quint16 port = 2442);
    void setServerHost(QString const& host);
    void setServerPort(quint16 port);
    // Whether request lines are read at all (on by default).
    void setAcceptRequests(bool accept);
    // The station has started on the request it was given last: the next
    // waiting request follows, while the connection that sent this one waits
    // for its replies until it is handled.
    void requestTaken(qint64 id);
    // The station is done with a request it was given: its replies, if any,
    // were sent before. A request not yet taken counts as taken too.
    void requestHandled(qint64 id);
    // True only when listening started now.
    bool start();
    // Closes every connection and stops listening.
    void stop();
    // 0 (or anything outside 1 to mostConnections) means mostConnections; the
    // oldest connections beyond a lowered limit are closed.
    void setMaxConnections(int n);
    void send(Message const& message);

signals:
    // A request arrived from one of the connections.
    void message(Message const&);

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    class Client;

    void pruneConnections();
    // Gives the station the next waiting request, taking the connections in
    // turn, unless it has one it has not taken yet.
    void handOver();
    // Closes a client, takes it out of the list and deletes it once control returns
    // to the event loop.
    void discard(Client* client);
    void closeAll();

    bool accept_requests_ = true;
    QString host_;
    quint16 port_ = 2442;
    int max_connections_ = 1;
    QList<Client*> clients_;
    // A request the station was given and has not handled, with the
    // connection that sent it (null once that connection is gone).
    struct Given
    {
        qint64 id;
        Client* client;
    };
    // The request the station was given and has not taken yet, if any.
    std::optional<Given> handed_;
    // The requests it has taken and not yet handled, oldest first.
    QList<Given> taken_;
    // Where the next turn starts in clients_.
    qsizetype turn_ = 0;
};
