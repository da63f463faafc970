#include "network/TCPClient.h"

#include "Loopback.h"

#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

// An outside logger on loopback: keeps every connection and what arrived on it.
class Logger
{
public:
    Logger() { server.listen(QHostAddress::LocalHost, 0); }

    quint16 port() const { return server.serverPort(); }

    // The connections accepted so far, waiting for `count` of them.
    std::vector<QTcpSocket*> const& connections(std::size_t count)
    {
        waitUntil([&] {
            while (server.hasPendingConnections())
                accepted.push_back(server.nextPendingConnection());
            return accepted.size() >= count;
        });
        return accepted;
    }
    // What one connection received, once `size` bytes are there.
    QByteArray received(QTcpSocket* connection, qsizetype size)
    {
        waitUntil([&] { return connection->bytesAvailable() >= size; });
        return connection->readAll();
    }
    // Returns once the client has closed the connection.
    void waitForClose(QTcpSocket* connection)
    {
        waitUntil([&] { return connection->state() == QAbstractSocket::UnconnectedState; });
    }

    QTcpServer server;
    std::vector<QTcpSocket*> accepted;
};

TEST(TCPClient, ReusesOneConnectionForOneDestination)
{
    Logger logger;
    TCPClient client;
    EXPECT_TRUE(
        client.sendNetworkMessage("127.0.0.1", logger.port(), "<call:6>DL1ABC", true, 5000));
    EXPECT_TRUE(
        client.sendNetworkMessage("127.0.0.1", logger.port(), "<CMD><CHECKLOG></CMD>", true, 100));
    EXPECT_TRUE(client.ensureConnected("127.0.0.1", logger.port()));
    auto const& connections = logger.connections(1);
    ASSERT_EQ(connections.size(), 1u);
    EXPECT_EQ(logger.received(connections[0], 39), "<call:6>DL1ABC\r\n<CMD><CHECKLOG></CMD>\r\n");
}

TEST(TCPClient, WritesTheBytesAsTheyAreWithOrWithoutCrLf)
{
    Logger logger;
    TCPClient client;
    EXPECT_TRUE(client.sendNetworkMessage("127.0.0.1", logger.port(), "\xc4pfel", false));
    EXPECT_FALSE(client.sendNetworkMessage("127.0.0.1", logger.port(), "", false));
    EXPECT_TRUE(client.sendNetworkMessage("127.0.0.1", logger.port(), "", true));
    auto const& connections = logger.connections(1);
    ASSERT_EQ(connections.size(), 1u);
    EXPECT_EQ(logger.received(connections[0], 7).toHex(), QByteArray("\xc4pfel\r\n").toHex());
}

TEST(TCPClient, AnotherDestinationClosesTheConnectionFirst)
{
    Logger first;
    Logger second;
    TCPClient client;
    EXPECT_TRUE(client.sendNetworkMessage("127.0.0.1", first.port(), "one"));
    auto const& before = first.connections(1);
    ASSERT_EQ(before.size(), 1u);

    EXPECT_TRUE(client.sendNetworkMessage("127.0.0.1", second.port(), "two"));
    EXPECT_EQ(first.received(before[0], 5), "one\r\n");
    first.waitForClose(before[0]);
    auto const& after = second.connections(1);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(second.received(after[0], 5), "two\r\n");
}

TEST(TCPClient, ReconnectsOnceThePeerHasClosed)
{
    Logger logger;
    TCPClient client;
    EXPECT_TRUE(client.sendNetworkMessage("127.0.0.1", logger.port(), "one"));
    auto const& connections = logger.connections(1);
    ASSERT_EQ(connections.size(), 1u);
    EXPECT_EQ(logger.received(connections[0], 5), "one\r\n");
    connections[0]->disconnectFromHost();
    // The client's socket notices the hang-up when the event loop runs.
    QTest::qWait(100);

    EXPECT_TRUE(client.sendNetworkMessage("127.0.0.1", logger.port(), "two"));
    auto const& again = logger.connections(2);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(logger.received(again[1], 5), "two\r\n");
}

// A logger that talks back is read and forgotten: far more than the system's
// buffers hold goes through, and the client keeps at most a few kilobytes of it.
TEST(TCPClient, ReadsAndDiscardsWhatTheLoggerSends)
{
    Logger logger;
    TCPClient client;
    EXPECT_TRUE(client.sendNetworkMessage("127.0.0.1", logger.port(), "hello"));
    QTcpSocket* connection = logger.connections(1)[0];
    QByteArray const chatter(1 << 20, 'x');
    for (int i = 0; i < 32; ++i) {
        connection->write(chatter);
        waitUntil([&] { return connection->bytesToWrite() == 0; });
    }
    for (QTcpSocket* socket : client.findChildren<QTcpSocket*>())
        EXPECT_LE(socket->bytesAvailable(), 4096);
    EXPECT_TRUE(client.sendNetworkMessage("127.0.0.1", logger.port(), "still here"));
    EXPECT_EQ(logger.received(connection, 19), "hello\r\nstill here\r\n");
}

// The old connection cannot finish sending, because its logger reads nothing:
// changing destination does not wait for it, even when told to wait forever.
TEST(TCPClient, ChangingDestinationDoesNotWaitForTheOldConnection)
{
    Logger stuck;
    Logger next;
    TCPClient client;
    EXPECT_TRUE(client.sendNetworkMessage("127.0.0.1", stuck.port(), QByteArray(64 << 20, 'x')));
    stuck.connections(1)[0]->setReadBufferSize(4096);

    EXPECT_TRUE(client.sendNetworkMessage("127.0.0.1", next.port(), "two", true, -1));
    auto const& after = next.connections(1);
    EXPECT_EQ(next.received(after[0], 5), "two\r\n");
}

TEST(TCPClient, FailsWithoutAListener)
{
    quint16 port;
    {
        Logger gone;
        port = gone.port();
    }
    TCPClient client;
    EXPECT_FALSE(client.sendNetworkMessage("127.0.0.1", port, "lost", true, 2000));
    EXPECT_FALSE(client.ensureConnected("127.0.0.1", port, 2000));
}

} // namespace
