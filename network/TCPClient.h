#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

// Sends byte messages over one TCP connection that it keeps open and reuses while
// the destination stays the same. A new destination gets a connection of its own
// at once; the old one closes in the background once what it holds has gone out.
// Synchronous: each call blocks for at most `msecs` while connecting, and failure
// shows only as a false result. What the peer sends is read and discarded.
class TCPClient : public QObject
{
    Q_OBJECT

public:
    using port_type = quint16;

    explicit TCPClient(QObject* parent = nullptr);
    ~TCPClient() override;

public slots:
    // True when connected to host:port on return. An attempt that does not complete
    // in time goes on; a later call to the same destination finds its result.
    bool ensureConnected(QString const& host, port_type port, int msecs = 5000);
    // True when the message (and "\r\n" with crlf) was written and handed to the system.
    bool sendNetworkMessage(QString const& host, port_type port, QByteArray const& message,
                            bool crlf = true, int msecs = 5000);

private:
    class impl;
    std::unique_ptr<impl> m_;
};
