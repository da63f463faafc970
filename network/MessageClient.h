#pragma once

#include "engine/Message.h"

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <memory>

class MulticastPort;

// The UDP side of the JSON API: sends every message as one datagram of compact
// JSON to one API server, announces the program with a "PING" every 15 s and with
// a "CLOSE" when destroyed, and turns every datagram the server sends into a Message.
//
// The server is a host name or address (unicast or multicast) and a port; the name
// is resolved asynchronously and messages sent meanwhile wait, oldest first. With
// an empty name or port 0 the client is silent: no PING, no "CLOSE", nothing sent,
// which is how it stays quiet while the UDP API is switched off. A datagram is
// never repeated back to back. The socket binds to loopback for a loopback
// server (otherwise to the interface that reaches it), and only datagrams from the
// server's address are read; others are dropped with a debug line. Lives on one
// thread (the GUI thread).
class MessageClient : public QObject
{
    Q_OBJECT

public:
    // The largest JSON text sent as one datagram. A bigger message is replaced by an
    // "API.ERROR" with the same "_ID", so that the peer learns its reply was lost.
    static constexpr qsizetype maximumDatagramSize = 65507;
    // Messages kept while no address is known; beyond it the oldest are dropped.
    static constexpr qsizetype maximumPendingMessages = 1000;

    MessageClient(QString const& server_name, quint16 server_port, QObject* parent = nullptr);
    ~MessageClient() override;

    // The resolved server address; null while none is known.
    QHostAddress server_host() const;
    quint16 server_port() const;

    // Replaces how the client joins and writes to a multicast server (tests).
    void setMulticastPort(std::unique_ptr<MulticastPort> port);

public slots:
    // Drops the address and resolves the name anew; an empty name silences the client.
    void set_server_name(QString const& server_name = {});
    // Only stores the port: the socket is not rebound, waiting messages not flushed.
    void set_server_port(quint16 server_port = 0);
    void send(Message const& message);

signals:
    // A datagram read as a message, without stamping an id.
    void message(Message const&);
    void error(QString const&) const;

private:
    class impl;
    std::unique_ptr<impl> m_;
};
